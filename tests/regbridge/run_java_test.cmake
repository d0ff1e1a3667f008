# Compiles RegBridge.java with a generated JNI header, checks that the header's function is the
# one libRegBridge.so exports with the expected signature, prepares an empty registry store and
# runs the Java program against the library with JNI checking on.
#
# cmake -DJAVAC=.. -DJAVA=.. -DNM=.. -DSOURCE=RegBridge.java -DLIBRARY=libRegBridge.so
#       -DWORK_DIR=.. -P run_java_test.cmake
foreach(var JAVAC JAVA NM SOURCE LIBRARY WORK_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/classes ${WORK_DIR}/include)

execute_process(
    COMMAND ${JAVAC} -encoding UTF-8 -h ${WORK_DIR}/include -d ${WORK_DIR}/classes ${SOURCE}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "javac failed (${rc})")
endif()

file(READ ${WORK_DIR}/include/RegBridge.h header)
string(REGEX MATCH
       "JNIEXPORT jstring JNICALL (Java_[A-Za-z0-9_]+)[ \t\r\n]*\\(JNIEnv \\*, jclass, jint, jstring, jstring\\);"
       declaration "${header}")
if(NOT declaration)
    message(FATAL_ERROR "The generated header declares no jstring (JNIEnv *, jclass, jint, "
                        "jstring, jstring) function:\n${header}")
endif()
set(function ${CMAKE_MATCH_1})

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed (${rc})")
endif()
if(NOT symbols MATCHES " T ${function}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${function}:\n${symbols}")
endif()

get_filename_component(library_dir ${LIBRARY} DIRECTORY)
set(ENV{ZENO_REGISTRY_DIR} ${WORK_DIR}/registry)
execute_process(
    COMMAND ${JAVA} -Xcheck:jni -Djava.library.path=${library_dir} -cp ${WORK_DIR}/classes RegBridge
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The Java cases failed (${rc})")
endif()
# -Xcheck:jni reports misuse as warnings without failing the run.
if("${out}${err}" MATCHES "WARNING|FATAL ERROR")
    message(FATAL_ERROR "JNI checking reported a problem")
endif()
