# Recovery images beside the landed save of the same form, typing with and without them, and the
# undo of a field change beside the recalculation after it.
add_executable(recovery_bench ${CMAKE_CURRENT_LIST_DIR}/recovery_bench.cpp)
target_link_libraries(recovery_bench PRIVATE zeno_shell zeno_calc zeno_form benchmark::benchmark)
