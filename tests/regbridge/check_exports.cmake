# Checks that the library exports exactly one dynamic symbol, Java_RegBridge_regOlv.
#
# cmake -DNM=.. -DLIBRARY=libRegBridge.so -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed (${rc})")
endif()
string(STRIP "${symbols}" symbols)
string(REPLACE "\n" ";" lines "${symbols}")
list(LENGTH lines count)
if(NOT count EQUAL 1 OR NOT symbols MATCHES "^[0-9a-f]+ T Java_RegBridge_regOlv$")
    message(FATAL_ERROR "Expected the one symbol Java_RegBridge_regOlv, found ${count}:\n${symbols}")
endif()
message("${symbols}")
