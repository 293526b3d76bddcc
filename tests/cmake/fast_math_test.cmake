# cmake -DFERROWICK_ROOT=DIR -DWORK=DIR -DGENERATOR=NAME -P fast_math_test.cmake: configures the
# fixture (with the build's own generator) once per case and checks that fast-math anywhere it
# reaches the engine, the game or the executable fails the configure, naming where it came from,
# and that the shared options keep -ffp-contract=off.
cmake_minimum_required(VERSION 3.25)
set(fixture ${CMAKE_CURRENT_LIST_DIR}/fast_math_fixture)
# name | expected outcome (ok, or a text of the error) | cache settings, one per field
set(cases
    "clean|ok|"
    "global flags|CMAKE_<LANG>_FLAGS|-DCMAKE_CXX_FLAGS=-O2 -ffast-math"
    "flags of the build type|CMAKE_<LANG>_FLAGS|-DCMAKE_BUILD_TYPE=Release|-DCMAKE_C_FLAGS_RELEASE=-Ofast"
    "an option of the game|COMPILE_OPTIONS of game|-DFIXTURE_GAME_OPTION=-ffast-math"
    "a library the engine links|INTERFACE_COMPILE_OPTIONS of dep|-DFIXTURE_DEP_OPTION=-ffast-math")
set(failures 0)
set(index 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 expected)
    list(SUBLIST parts 2 -1 settings)
    math(EXPR index "${index} + 1")
    set(build ${WORK}/case${index})
    file(REMOVE_RECURSE ${build})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${build} -G ${GENERATOR}
                            -DFERROWICK_ROOT=${FERROWICK_ROOT} ${settings}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(expected STREQUAL "ok")
        if(NOT status EQUAL 0)
            message(SEND_ERROR "${name}: configure failed:\n${err}")
            math(EXPR failures "${failures} + 1")
        elseif(NOT out MATCHES "shared options: [^\n]*-ffp-contract=off")
            message(SEND_ERROR "${name}: -ffp-contract=off missing from the shared options:\n${out}")
            math(EXPR failures "${failures} + 1")
        endif()
    else()
        string(FIND "${err}" "${expected}" at)
        if(status EQUAL 0 OR at EQUAL -1)
            message(SEND_ERROR "${name}: expected a failure naming '${expected}', got status "
                               "${status}:\n${err}")
            math(EXPR failures "${failures} + 1")
        endif()
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) failed")
endif()
