# The XML file check beside its peers on files from `zenotool gen-payroll-xml` (1,000, 10,000
# and 50,000 sub-forms): the whole check beside `xmllint --stream --noout --schema` with our
# schema, the stamp beside `sha1sum` + `cp`, the .bzip2 beside `bzip2 -9`, and the cancel.
add_executable(xml_check_bench ${CMAKE_CURRENT_LIST_DIR}/xml_check_bench.cpp)
target_link_libraries(xml_check_bench PRIVATE zeno_shell zeno_submission benchmark::benchmark)
target_compile_definitions(xml_check_bench PRIVATE ZENO_PROG_DIR="${ZENO_PROG_DIR}"
                                                   ZENOTOOL="$<TARGET_FILE:zenotool>")
add_dependencies(xml_check_bench zeno_templates zenotool)
