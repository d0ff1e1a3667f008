# Calculated fields and the check run on a generated large form, beside libixion recalculating
# the same dependency graph as spreadsheet cells.
find_package(PkgConfig REQUIRED)
pkg_check_modules(IXION REQUIRED IMPORTED_TARGET libixion-0.17)
add_executable(recalc_bench ${CMAKE_CURRENT_LIST_DIR}/recalc_bench.cpp)
target_link_libraries(recalc_bench PRIVATE zeno_calc benchmark::benchmark PkgConfig::IXION)
