# Golden-script tests of the algorithm tools through zenotool (label "engine"):
#   alg.roundtrip.<form>  - every bundled algorithm source: source -> .alg -> dump -> .alg gives
#                           the same bytes (checked against the form's template);
#   alg.template_check    - a source with one problem of each kind lists exactly those problems;
#   alg.damaged           - algdump of a file with one flipped payload byte gives the damage
#                           message and exit code 1;
#   alg.check             - `zenotool check` of a filled demo return prints the expected list.
# They need zenotool and the packed templates, which the engine-only build does not make.
if(ZENO_ENGINE_ONLY OR NOT TARGET zenotool)
    return()
endif()
set(ZENO_ALG_FIXTURES ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/alg)
file(GLOB ZENO_ALG_FORM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/forms/*/*.alg.txt)
foreach(source ${ZENO_ALG_FORM_SOURCES})
    get_filename_component(file_name ${source} NAME)
    string(REGEX REPLACE "\\.alg\\.txt$" "" form ${file_name})
    add_test(NAME alg.roundtrip.${form}
             COMMAND ${CMAKE_COMMAND} -DZENOTOOL=$<TARGET_FILE:zenotool> -DSOURCE=${source}
                     -DTEMPLATE=${ZENO_PROG_DIR}/bev/${form}.bev -DWORK=${CMAKE_CURRENT_BINARY_DIR}/alg_roundtrip/${form}
                     -P ${ZENO_ALG_FIXTURES}/roundtrip.cmake)
    set_tests_properties(alg.roundtrip.${form} PROPERTIES LABELS engine)
endforeach()

add_test(NAME alg.template_check
         COMMAND ${CMAKE_COMMAND} -DZENOTOOL=$<TARGET_FILE:zenotool>
                 "-DARGS=algc;bad_source.alg.txt;-o;${CMAKE_CURRENT_BINARY_DIR}/bad_source.alg;--template;${ZENO_PROG_DIR}/bev/Z0101.bev"
                 -DEXPECTED=${ZENO_ALG_FIXTURES}/bad_source.expected -P ${ZENO_ALG_FIXTURES}/expect_failure.cmake
         WORKING_DIRECTORY ${ZENO_ALG_FIXTURES})
add_test(NAME alg.damaged
         COMMAND ${CMAKE_COMMAND} -DZENOTOOL=$<TARGET_FILE:zenotool> "-DARGS=algdump;flipped.alg"
                 -DEXPECTED=${ZENO_ALG_FIXTURES}/flipped.expected -P ${ZENO_ALG_FIXTURES}/expect_failure.cmake
         WORKING_DIRECTORY ${ZENO_ALG_FIXTURES})
set_tests_properties(alg.template_check alg.damaged PROPERTIES LABELS engine)

# alg.check: the demo return filled with one fault of each kind gives the expected error list.
add_test(NAME alg.check
         COMMAND ${CMAKE_COMMAND} -DZENOTOOL=$<TARGET_FILE:zenotool> -DTEMPLATE=${ZENO_PROG_DIR}/bev/Z0101.bev
                 -DKEYS=${ZENO_ALG_FIXTURES}/check_keys.txt -DEXPECTED=${ZENO_ALG_FIXTURES}/check.expected
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/alg_check -P ${ZENO_ALG_FIXTURES}/check_golden.cmake)
set_tests_properties(alg.check PROPERTIES LABELS engine)
