# zenotool pack, dump and pack again on one template source: the two templates must be the same
# bytes apart from the creation time (bytes 2..20) and the checksum (bytes 25..28).
# cmake -DZENOTOOL=<zenotool> -DSOURCE=<source> -DWORK=<folder> -P pack_dump_roundtrip.cmake
file(MAKE_DIRECTORY ${WORK})

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${ARGN}: ${rc} ${err}")
    endif()
endfunction()

run(${ZENOTOOL} pack ${SOURCE} -o ${WORK}/first.bev)
execute_process(COMMAND ${ZENOTOOL} dump ${WORK}/first.bev OUTPUT_FILE ${WORK}/dumped.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dump failed: ${rc}")
endif()
run(${ZENOTOOL} pack ${WORK}/dumped.txt -o ${WORK}/second.bev)

function(without_time_and_checksum file out)
    file(READ ${file} hex HEX)
    string(SUBSTRING "${hex}" 0 4 marker)
    string(SUBSTRING "${hex}" 42 8 words)
    string(SUBSTRING "${hex}" 58 -1 rest)
    set(${out} "${marker}${words}${rest}" PARENT_SCOPE)
endfunction()

without_time_and_checksum(${WORK}/first.bev first)
without_time_and_checksum(${WORK}/second.bev second)
if(NOT first STREQUAL second)
    message(FATAL_ERROR "pack-dump-pack changed ${SOURCE}")
endif()
