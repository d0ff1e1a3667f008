# Control-file export of 1,000 generated data files through a 5-output description, beside
# reading the same files with the data-file reader alone.
add_executable(control_export_bench ${CMAKE_CURRENT_LIST_DIR}/control_export_bench.cpp)
target_include_directories(control_export_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(control_export_bench PRIVATE zeno_housekeeping benchmark::benchmark)
