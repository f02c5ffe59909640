# The web build: Debian's emscripten, offline and with its cache in the build folder. The
# system's cache (/usr/share/emscripten/cache) holds every prebuilt library the page needs but
# may not be written to; the build gets a tree of links to it, so emcc can take its lock and
# build any library that is missing from source, without a download and without root.
set(TRAXPLOT_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "Where Debian's emscripten lives")
# The toolchain file is read again for every compiler check, each in a folder of its own: the
# first reading fixes the cache folder for all of them.
if(DEFINED ENV{TRAXPLOT_EM_CACHE})
  set(TRAXPLOT_EM_CACHE "$ENV{TRAXPLOT_EM_CACHE}")
else()
  set(TRAXPLOT_EM_CACHE "${CMAKE_BINARY_DIR}/em-cache")
  set(ENV{TRAXPLOT_EM_CACHE} "${TRAXPLOT_EM_CACHE}")
endif()

if(NOT EXISTS "${TRAXPLOT_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "The web build needs Debian's emscripten package: apt-get install -y emscripten")
endif()
if(NOT EXISTS "${TRAXPLOT_EM_CACHE}/sysroot_install.stamp" AND EXISTS "${TRAXPLOT_EMSCRIPTEN_ROOT}/cache/sysroot_install.stamp")
  execute_process(COMMAND cp -as "${TRAXPLOT_EMSCRIPTEN_ROOT}/cache/." "${TRAXPLOT_EM_CACHE}" RESULT_VARIABLE seeded)
  if(NOT seeded EQUAL 0)
    message(FATAL_ERROR "Cannot seed the emscripten cache in ${TRAXPLOT_EM_CACHE}")
  endif()
  file(REMOVE "${TRAXPLOT_EM_CACHE}/cache.lock")
endif()

# emcc reads these for the compiler checks here; the launchers pass them on to every compile and
# link, so a bare `make` in the build folder works as well as the preset.
set(ENV{EM_CACHE} "${TRAXPLOT_EM_CACHE}")
set(ENV{EM_FROZEN_CACHE} "0")
set(ENV{NODE_PATH} "/usr/share/nodejs")
set(TRAXPLOT_EM_ENV ${CMAKE_COMMAND} -E env EM_CACHE=${TRAXPLOT_EM_CACHE} EM_FROZEN_CACHE=0 NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER ${TRAXPLOT_EM_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${TRAXPLOT_EM_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${TRAXPLOT_EM_ENV})

include("${TRAXPLOT_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
