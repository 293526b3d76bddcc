# Shared compile settings for every first-party target.
add_library(ferrowick_options INTERFACE)
target_compile_options(ferrowick_options INTERFACE -Wall -Wextra -Wpedantic)
# Floating-point results may not depend on the compiler's choices, so a match repeats under g++
# and clang: no fused multiply-adds, and no fast-math (refused below).
target_compile_options(ferrowick_options INTERFACE -ffp-contract=off)
if(FERROWICK_WERROR)
    target_compile_options(ferrowick_options INTERFACE -Werror)
endif()
if(FERROWICK_SANITIZE)
    target_compile_options(ferrowick_options INTERFACE -fsanitize=${FERROWICK_SANITIZE} -fno-omit-frame-pointer
                                                       -fno-sanitize-recover=undefined)
    target_link_options(ferrowick_options INTERFACE -fsanitize=${FERROWICK_SANITIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND FERROWICK_SANITIZE MATCHES "undefined")
        # clang 14's function-type check cannot compile coroutines ("Cannot represent a
        # difference across sections"); the rest of the undefined-behaviour checks stay on.
        target_compile_options(ferrowick_options INTERFACE -fno-sanitize=function)
    endif()
endif()
if(FERROWICK_DEV_DEFAULT)
    target_compile_definitions(ferrowick_options INTERFACE FERROWICK_DEV_DEFAULT=1)
endif()
target_compile_definitions(ferrowick_options INTERFACE FERROWICK_VERSION="${PROJECT_VERSION}"
                                                       FERROWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                       FERROWICK_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
# No path of the build machine in what is built, third-party sources included: source locations
# (__FILE__, debug info) are relative to the repository root, generated sources to the build
# folder. The game reads only what is installed beside it; the editor-simulation play mode's
# FERROWICK_CONTENT_DIR is the one deliberate exception. (The last matching map wins, so the
# build folder, which may lie inside the repository, comes last.)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
# Debug information is written compressed: the test build links one executable per test file,
# each with the whole game inside, and uncompressed they fill a small disk.
add_compile_options(-gz)
add_link_options(-gz)
# Stack texts in the log need the executable's symbols.
target_link_options(ferrowick_options INTERFACE -rdynamic)

# ferrowick_glob(VAR DIR): every .cpp below DIR, re-globbed when files appear.
function(ferrowick_glob var dir)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(SORT found)
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# ferrowick_install_data(FROM PATTERN TO): copies content/FROM/PATTERN into
# <current binary folder>/data/TO/ at build time and appends the copies to `installed_data`.
# Executables find their data in data/ beside themselves (see app/CMakeLists.txt).
function(ferrowick_install_data from pattern to)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/${from}/${pattern})
    list(SORT found)
    foreach(source IN LISTS found)
        get_filename_component(name ${source} NAME)
        set(installed ${CMAKE_CURRENT_BINARY_DIR}/data/${to}/${name})
        add_custom_command(
            OUTPUT ${installed}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${installed}
            DEPENDS ${source}
            COMMENT "Installing ${to}/${name}"
            VERBATIM)
        list(APPEND installed_data ${installed})
    endforeach()
    set(installed_data ${installed_data} PARENT_SCOPE)
endfunction()

# ferrowick_refuse_fast_math(TARGET...): configure fails when -ffast-math (or -Ofast, which turns
# it on) reaches one of the targets: through the global flags, its own options or the interface
# options of anything it links. Fast-math lets the compiler reorder floating-point work.
function(ferrowick_refuse_fast_math)
    set(global "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
    if(CMAKE_BUILD_TYPE)
        string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
        string(APPEND global " ${CMAKE_C_FLAGS_${config}} ${CMAKE_CXX_FLAGS_${config}}")
    endif()
    if(global MATCHES "-ffast-math|-Ofast")
        message(FATAL_ERROR "fast-math in the compiler flags (CMAKE_<LANG>_FLAGS): '${global}'; "
                            "the engine, the game and the executable never build with it")
    endif()
    foreach(top IN LISTS ARGN)
        if(NOT TARGET ${top})
            continue()
        endif()
        # The target's own options, then the interface options of everything it links.
        set(queue ${top})
        set(seen "")
        while(queue)
            list(POP_FRONT queue target)
            if(target IN_LIST seen OR NOT TARGET ${target})
                continue()
            endif()
            list(APPEND seen ${target})
            get_target_property(aliased ${target} ALIASED_TARGET)
            if(aliased)
                list(APPEND queue ${aliased})
                continue()
            endif()
            set(props INTERFACE_COMPILE_OPTIONS)
            set(links INTERFACE_LINK_LIBRARIES)
            if(target STREQUAL top)
                list(APPEND props COMPILE_OPTIONS COMPILE_FLAGS)
                list(APPEND links LINK_LIBRARIES)
            endif()
            foreach(prop IN LISTS props)
                get_target_property(value ${target} ${prop})
                if(value AND value MATCHES "-ffast-math|-Ofast")
                    message(FATAL_ERROR "fast-math reaches ${top} through ${prop} of ${target}: "
                                        "'${value}'; the engine, the game and the executable "
                                        "never build with it")
                endif()
            endforeach()
            foreach(prop IN LISTS links)
                get_target_property(value ${target} ${prop})
                if(value)
                    list(APPEND queue ${value})
                endif()
            endforeach()
        endwhile()
    endforeach()
endfunction()
# Once every target exists.
cmake_language(DEFER CALL ferrowick_refuse_fast_math eng game ferrowick)
