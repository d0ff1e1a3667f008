# Control-file export of 1,000 generated data files through a 5-output description, beside
# reading the same files with the data-file reader alone.
add_executable(control_export_bench ${CMAKE_CURRENT_LIST_DIR}/control_export_bench.cpp)
target_include_directories(control_export_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(control_export_bench PRIVATE zeno_housekeeping benchmark::benchmark)

# The data-file housekeeping over 20,000 generated data files: the listing window beside the open
# dialog's first listing, copying out beside `cp -p` + `sync -f`, archiving beside `mv`.
if(TARGET zeno_shell_ui)
    add_executable(housekeeping_bench ${CMAKE_CURRENT_LIST_DIR}/housekeeping_bench.cpp)
    target_link_libraries(housekeeping_bench PRIVATE zeno_shell_ui benchmark::benchmark)
    target_compile_definitions(housekeeping_bench PRIVATE ZENO_PROG_DIR="${ZENO_PROG_DIR}")
    add_dependencies(housekeeping_bench zeno_templates pdfenc euvat)
endif()
