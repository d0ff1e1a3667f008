# Printing a filled demo return of 54 sheets into one PDF through the print loop, beside
# paint::writePagePdf of the same sheets; and the print window's page images.
add_executable(print_bench ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp)
target_link_libraries(print_bench PRIVATE zeno_print benchmark::benchmark)
target_include_directories(print_bench PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(print_bench PRIVATE ZENO_PROG_DIR="${ZENO_PROG_DIR}")
if(TARGET zeno_templates)
    add_dependencies(print_bench zeno_templates)
endif()
