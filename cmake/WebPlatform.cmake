# The web build (WebAssembly + WebGL2 with Debian's emscripten): the same target names the desktop build gets
# from find_package, made from the prefix tools/web-deps builds (SDL2, Bullet, tinyxml2, GoogleTest) and from
# Debian's header-only libraries. Nothing from /usr/include goes on the include path as a whole: its glibc
# headers would shadow emscripten's own.

set(SUDSFIRE_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH "Prefix built by tools/web-deps")
set(SUDSFIRE_WEB_SITE "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "The static site: the game and its page")
if(NOT EXISTS "${SUDSFIRE_WEB_DEPS}/.complete")
    message(FATAL_ERROR "The web libraries are not built: run tools/web-deps (expected ${SUDSFIRE_WEB_DEPS})")
endif()

# Content errors are exceptions inside the loaders: native wasm exceptions, in every object (web-deps too).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

# What libc++ 13 lacks (<coroutine>, std::bit_cast) and the GL entry points come from small headers here.
set(SUDSFIRE_WEB_INCLUDE "${PROJECT_SOURCE_DIR}/engine/platform/web/include")

# Debian's header-only libraries, each through a folder that holds nothing else.
set(web_headers "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(dir nlohmann)
    file(CREATE_LINK /usr/include/${dir} "${web_headers}/${dir}" SYMBOLIC)
endforeach()

add_library(web_nlohmann_json INTERFACE)
target_include_directories(web_nlohmann_json SYSTEM INTERFACE "${web_headers}")
add_library(nlohmann_json::nlohmann_json ALIAS web_nlohmann_json)

function(sudsfire_web_library name)
    cmake_parse_arguments(L "" "" "INCLUDES;ARCHIVES;OPTIONS" ${ARGN}) # OPTIONS: link options or targets
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set(includes "${SUDSFIRE_WEB_DEPS}/include")
    foreach(dir ${L_INCLUDES})
        list(APPEND includes "${SUDSFIRE_WEB_DEPS}/include/${dir}")
    endforeach()
    set(archives)
    foreach(archive ${L_ARCHIVES})
        list(APPEND archives "${SUDSFIRE_WEB_DEPS}/lib/lib${archive}.a")
    endforeach()
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                             INTERFACE_LINK_LIBRARIES "${archives};${L_OPTIONS}")
endfunction()

# SDL's Web Audio code calls these runtime helpers from JavaScript, where the linker does not see them.
sudsfire_web_library(SDL2::SDL2 INCLUDES SDL2 ARCHIVES SDL2
    OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']")
sudsfire_web_library(PkgConfig::BULLET INCLUDES bullet
    ARCHIVES BulletSoftBody BulletDynamics BulletCollision LinearMath)
sudsfire_web_library(tinyxml2 ARCHIVES tinyxml2)
sudsfire_web_library(GTest::gtest ARCHIVES gtest)
sudsfire_web_library(GTest::gmock ARCHIVES gmock OPTIONS GTest::gtest)
sudsfire_web_library(GTest::gtest_main ARCHIVES gtest_main OPTIONS GTest::gtest)

# WebGL2 is OpenGL ES 3.0: emscripten's GLES3 header instead of libepoxy (engine/platform/web/include/epoxy).
add_library(web_gl INTERFACE)
target_include_directories(web_gl SYSTEM INTERFACE "${SUDSFIRE_WEB_INCLUDE}")
target_link_options(web_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::EPOXY ALIAS web_gl)

# No threads in this build: the code that starts one has a main-thread path.
add_library(web_threads INTERFACE)
add_library(Threads::Threads ALIAS web_threads)

include(GoogleTest)
# Unit tests run under node with the host's file system (content/, fixtures and scratch folders as on
# desktop); node 20's fetch breaks the loader of emscripten 3.1.6.
set(SUDSFIRE_WEB_TEST_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node -sTOTAL_STACK=1048576)

# The fonts are most of the download: the page gets them cut down to the characters the game can show
# (Latin with its accents, punctuation, a few symbols; everything in content/ and the code is in there),
# made with fonttools from Debian. Without fonttools the whole fonts go in.
find_program(SUDSFIRE_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(SUDSFIRE_FONT_UNICODES "U+0020-007E,U+00A0-017F,U+2000-206F,U+20AC,U+2122,U+2190-2193,U+2212,U+FFFD")
function(sudsfire_web_subset_fonts target)
    execute_process(COMMAND ${SUDSFIRE_PYTHON3} -c "import fontTools.subset" RESULT_VARIABLE missing
                    OUTPUT_QUIET ERROR_QUIET)
    if(missing)
        message(WARNING "fonttools (python3-fonttools) is missing: the web build carries the whole fonts")
        return()
    endif()
    file(GLOB fonts "${PROJECT_SOURCE_DIR}/content/fonts/*.ttf")
    set(out_dir "${CMAKE_BINARY_DIR}/web-fonts")
    set(subsets)
    foreach(font ${fonts})
        get_filename_component(name ${font} NAME)
        add_custom_command(OUTPUT "${out_dir}/${name}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
            COMMAND ${SUDSFIRE_PYTHON3} -m fontTools.subset "${font}" "--unicodes=${SUDSFIRE_FONT_UNICODES}"
                    --layout-features=kern,liga --no-hinting "--output-file=${out_dir}/${name}"
            DEPENDS "${font}" COMMENT "Cutting ${name} down for the web" VERBATIM)
        list(APPEND subsets "${out_dir}/${name}")
    endforeach()
    add_custom_target(${target}_fonts DEPENDS ${subsets})
    add_dependencies(${target} ${target}_fonts)
    target_link_options(${target} PRIVATE "--exclude-file=${PROJECT_SOURCE_DIR}/content/fonts/*.ttf"
                                          "--preload-file=${out_dir}@/content/fonts")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${subsets})
endfunction()
