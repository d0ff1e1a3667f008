# zenotool pack, dump and pack again on one template source: the two templates must be the same
# bytes, the creation time too (dump writes it as CreatedAt, and pack stamps a source's own).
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

file(SHA256 ${WORK}/first.bev first)
file(SHA256 ${WORK}/second.bev second)
if(NOT first STREQUAL second)
    message(FATAL_ERROR "pack-dump-pack changed ${SOURCE}")
endif()
