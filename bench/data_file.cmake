# Data files of a 5,000 × 50 form: save, load and the "modified" check, beside the write alone.
add_executable(data_file_bench ${CMAKE_CURRENT_LIST_DIR}/data_file_bench.cpp)
target_link_libraries(data_file_bench PRIVATE zeno_form benchmark::benchmark)
