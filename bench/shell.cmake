# The shell, each beside its peer: start-up to a shown main window (and `zeno -ex` as a whole
# process), a new form with and without the cache of calculated values, and the open dialog's
# first listing over 20,000 generated data files. They copy the built program folder (the bundled
# form packages, the required libraries) into a temporary one.
foreach(name startup open_form open_dialog)
    add_executable(${name}_bench ${CMAKE_CURRENT_LIST_DIR}/${name}_bench.cpp)
    target_link_libraries(${name}_bench PRIVATE zeno_shell_ui benchmark::benchmark)
    target_compile_definitions(${name}_bench PRIVATE ZENO_PROG_DIR="${ZENO_PROG_DIR}")
    add_dependencies(${name}_bench zeno_templates pdfenc euvat)
endforeach()
# `zeno -ex` is started from the program folder of the build.
add_dependencies(startup_bench zeno)
