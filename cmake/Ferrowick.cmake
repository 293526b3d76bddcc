# Shared compile settings for every first-party target.
add_library(ferrowick_options INTERFACE)
target_compile_options(ferrowick_options INTERFACE -Wall -Wextra -Wpedantic)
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
