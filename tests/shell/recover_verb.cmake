# zenotool recover on an image fill leaves behind: listed with its form, no data file and an
# ended owner; written as a data file that show reads; never over an existing file; refused with
# its message, and kept, once its template has changed.
# cmake -DZENOTOOL=<zenotool> -DTEMPLATE=<built template> -DWORK=<folder> -P recover_verb.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(folder ${TEMPLATE} DIRECTORY)
get_filename_component(stem ${TEMPLATE} NAME_WE)
foreach(extension bev alg)
    file(COPY ${folder}/${stem}.${extension} DESTINATION ${WORK})
endforeach()
file(WRITE ${WORK}/edit.keys "focus bevetel\ntype 5000\nleave\nrecovery\n")

function(run expect_rc)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL ${expect_rc})
        message(FATAL_ERROR "${ARGN}: exit ${rc} (want ${expect_rc}): ${out} ${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

run(0 ${ZENOTOOL} fill ${WORK}/${stem}.bev --keys ${WORK}/edit.keys --recovery ${WORK}/rec)
if(NOT out MATCHES "\nrecovery (${stem}-[0-9]+-1\\.zrec)\n")
    message(FATAL_ERROR "no image written: ${out}")
endif()
set(image ${CMAKE_MATCH_1})

run(0 ${ZENOTOOL} recover ${WORK}/rec)
if(NOT out MATCHES "^${image}\t${stem}\t-\t[0-9.]+ [0-9:]+\tvéget ért\n$")
    message(FATAL_ERROR "listing: ${out}")
endif()

run(0 ${ZENOTOOL} recover ${WORK}/rec ${image} -o ${WORK}/recovered.dat)
run(0 ${ZENOTOOL} show ${WORK}/recovered.dat --form ${WORK}/${stem}.bev)
if(NOT out MATCHES "bevetel \"5000\"")
    message(FATAL_ERROR "recovered values: ${out}")
endif()
run(1 ${ZENOTOOL} recover ${WORK}/rec ${image} -o ${WORK}/recovered.dat)

file(APPEND ${WORK}/${stem}.bev "x")
run(1 ${ZENOTOOL} recover ${WORK}/rec ${image} -o ${WORK}/changed.dat)
if(NOT err MATCHES "sablonja megváltozott a helyreállítási állomány írása óta" OR
   EXISTS ${WORK}/changed.dat OR NOT EXISTS ${WORK}/rec/${image})
    message(FATAL_ERROR "changed template: ${err}")
endif()
