# The taxpayer registers with 5,000 taxpayers and 10,000 sites beside IniFile::load of the same
# files.
add_executable(master_data_bench ${CMAKE_CURRENT_LIST_DIR}/master_data_bench.cpp)
target_link_libraries(master_data_bench PRIVATE zeno_shell benchmark::benchmark)
