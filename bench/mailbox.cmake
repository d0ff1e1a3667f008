# The mailbox beside its peers: a poll over 20,000 data files (5,000 marked and waiting), 50,000
# archived ones and 1,000 receipts beside `find` over the same folders, and the duplicate scan;
# `zarvex titkosit` on the package of a 34 MB form-data XML beside `tar` piped into
# `gpg --encrypt` of the same files; marking the demo form end to end (`zenotool mark`).
add_executable(mailbox_bench ${CMAKE_CURRENT_LIST_DIR}/mailbox_bench.cpp)
target_link_libraries(mailbox_bench PRIVATE zeno_submission benchmark::benchmark)
target_compile_definitions(mailbox_bench PRIVATE ZENO_PROG_DIR="${ZENO_PROG_DIR}"
                                                 ZENO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(mailbox_bench zarvex zenotool zeno_templates)
