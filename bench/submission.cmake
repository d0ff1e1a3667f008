# The pairing and the form-data XML beside their peers: the export of a main form with 1,000 and
# 10,000 paired sub-forms beside `cat` of the same data files, the schema check of the written
# file beside `xmllint --stream --noout --schema` with our schema, and the pairing window's scan
# of 20,000 data files beside `cat` of them.
add_executable(submission_bench ${CMAKE_CURRENT_LIST_DIR}/submission_bench.cpp)
target_link_libraries(submission_bench PRIVATE zeno_shell zeno_submission benchmark::benchmark)
target_compile_definitions(submission_bench PRIVATE ZENO_PROG_DIR="${ZENO_PROG_DIR}")
add_dependencies(submission_bench zeno_templates)
