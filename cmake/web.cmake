# The web front-end: the core compiled to WebAssembly with the hosts' shared layer (host loop,
# pacing, frame presenter, cursor blink, key table, picture fit, beep wave, sessions) and the
# plan. The output is a folder of static files, build/web/site: index.html, its script and
# style, traxplot.js and traxplot.wasm.
set(TRAXPLOT_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# The page steps the program from the browser's loop, so nothing waits and there is no ASYNCIFY.
# The core's DATA reader still reports a fault by a C++ exception, caught inside the machine.
target_compile_options(traxplot_options INTERFACE -fexceptions
                       "SHELL:-include ${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web/web_compat.hpp")
target_link_options(traxplot_options INTERFACE -fexceptions)

# The plan to scale, with nlohmann-json (header-only) from the system: the build sees only its
# folder, through a link, never the rest of /usr/include.
set(TRAXPLOT_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json_include)
if(NOT EXISTS ${TRAXPLOT_JSON_INCLUDE}/nlohmann/json.hpp)
  if(NOT EXISTS /usr/include/nlohmann/json.hpp)
    message(FATAL_ERROR "The web build needs nlohmann-json: apt-get install -y nlohmann-json3-dev")
  endif()
  file(MAKE_DIRECTORY ${TRAXPLOT_JSON_INCLUDE})
  file(CREATE_LINK /usr/include/nlohmann ${TRAXPLOT_JSON_INCLUDE}/nlohmann SYMBOLIC)
endif()
file(GLOB TRAXPLOT_PLAN_SOURCES CONFIGURE_DEPENDS src/plan/*.cpp)
add_library(traxplot_plan STATIC ${TRAXPLOT_PLAN_SOURCES})
target_include_directories(traxplot_plan PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_include_directories(traxplot_plan SYSTEM PRIVATE ${TRAXPLOT_JSON_INCLUDE})
target_link_libraries(traxplot_plan PUBLIC traxplot_core)

# The application without its PNG encoder and the saves that use it (the page downloads its files
# and the browser encodes the screenshot), then the graphical hosts' shared parts.
file(GLOB TRAXPLOT_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(FILTER TRAXPLOT_APP_SOURCES EXCLUDE REGEX "(png_encoder|screenshot_files|application_saves)\\.cpp$")
add_library(traxplot_app STATIC ${TRAXPLOT_APP_SOURCES})
target_include_directories(traxplot_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(traxplot_app PUBLIC traxplot_core traxplot_plan)

file(GLOB TRAXPLOT_FRONTEND_COMMON_SOURCES CONFIGURE_DEPENDS src/frontends/common/*.cpp)
add_library(traxplot_frontend_common STATIC ${TRAXPLOT_FRONTEND_COMMON_SOURCES})
target_include_directories(traxplot_frontend_common PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(traxplot_frontend_common PUBLIC traxplot_app)

file(GLOB TRAXPLOT_WEB_SOURCES CONFIGURE_DEPENDS src/frontends/web/*.cpp)
add_executable(traxplot ${TRAXPLOT_WEB_SOURCES})
target_link_libraries(traxplot PRIVATE traxplot_frontend_common traxplot_plan)
set_target_properties(traxplot PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TRAXPLOT_SITE_DIR})
target_compile_options(traxplot PRIVATE -Os)
target_link_options(traxplot PRIVATE
  -Os
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sMINIFY_HTML=0
  -sEXPORTED_RUNTIME_METHODS=[stringToUTF8]
  "SHELL:--closure 0")

# The page around the canvas.
file(GLOB TRAXPLOT_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web/page/*)
foreach(page_file ${TRAXPLOT_PAGE_FILES})
  get_filename_component(page_name ${page_file} NAME)
  configure_file(${page_file} ${TRAXPLOT_SITE_DIR}/${page_name} COPYONLY)
endforeach()

# The core checked against the native build: the same dump tool, run by node (core_check.sh).
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/core_dump.cpp)
  add_executable(web_core_dump tests/web/core_dump.cpp)
  target_link_libraries(web_core_dump PRIVATE traxplot_frontend_common)
  set_target_properties(web_core_dump PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
  target_link_options(web_core_dump PRIVATE -O2 -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                      -sEXIT_RUNTIME=1)
endif()
