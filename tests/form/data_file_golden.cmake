# The golden data file: packs the demo template, fills it by a fixed script and saves it with a
# fixed clock and program version; the file must equal the committed one byte for byte, leave
# no lock behind, and the committed file must load back to the committed values.
# cmake -DZENOTOOL=<zenotool> -DSOURCE=<template source> -DFIXTURES=<folder> -DWORK=<folder> -P data_file_golden.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${ZENOTOOL} pack ${SOURCE} -o ${WORK}/Z0101.bev RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pack failed: ${rc} ${err}")
endif()
execute_process(COMMAND ${ZENOTOOL} fill ${WORK}/Z0101.bev --keys ${FIXTURES}/golden.keys -o ${WORK}/Z0101.dat
                        --clock "2026.01.15 10:30:00" --program-version 2.45.0
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fill -o failed: ${rc} ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/Z0101.dat ${FIXTURES}/Z0101_golden.dat
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the saved file differs from ${FIXTURES}/Z0101_golden.dat")
endif()
if(EXISTS ${WORK}/Z0101.lck)
    message(FATAL_ERROR "the lock file was left behind")
endif()
execute_process(COMMAND ${ZENOTOOL} show ${FIXTURES}/Z0101_golden.dat --form ${WORK}/Z0101.bev
                RESULT_VARIABLE rc OUTPUT_FILE ${WORK}/shown.txt ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "show failed: ${rc} ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/shown.txt ${FIXTURES}/Z0101_golden.show.txt
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    file(READ ${WORK}/shown.txt shown)
    message(FATAL_ERROR "the golden file does not load back to the committed values:\n${shown}")
endif()
