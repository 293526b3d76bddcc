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
                                                       FERROWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# Stack texts in the log need the executable's symbols.
target_link_options(ferrowick_options INTERFACE -rdynamic)

# ferrowick_glob(VAR DIR): every .cpp below DIR, re-globbed when files appear.
function(ferrowick_glob var dir)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(SORT found)
    set(${var} ${found} PARENT_SCOPE)
endfunction()
