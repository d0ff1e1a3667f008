# The registry store: parsing a user file of 10,000 keys and a fresh store's start-up reads on
# it, beside the same on the options alone.
add_executable(registry_bench ${CMAKE_CURRENT_LIST_DIR}/registry_bench.cpp)
target_link_libraries(registry_bench PRIVATE zeno_platform benchmark::benchmark)
