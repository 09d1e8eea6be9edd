# The page (build/web): index.html and page.js (web/: the loading screen, the checks, the
# page's side of automation), then the game as ragyard.js, ragyard.wasm and ragyard.data (the
# assets and the interface's fonts, preloaded while the loading bar runs).
set(_page_data "${CMAKE_BINARY_DIR}/page-data")
set(_fonts /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "${_fonts}/${font}")
    message(FATAL_ERROR "${_fonts}/${font} is missing: scripts/setup installs fonts-dejavu-core")
  endif()
endforeach()

# The assets as a phone downloads them: sounds as Ogg Vorbis (the game reads both), the
# manifest naming those files; everything else as it is.
find_program(RAGYARD_OGGENC oggenc REQUIRED)
add_custom_command(OUTPUT "${_page_data}/assets/manifest.json"
  COMMAND "${PROJECT_SOURCE_DIR}/web/pack-assets" "${PROJECT_SOURCE_DIR}/assets" "${_page_data}/assets" "${RAGYARD_OGGENC}"
  DEPENDS "${PROJECT_SOURCE_DIR}/web/pack-assets" "${PROJECT_SOURCE_DIR}/assets/manifest.json"
  COMMENT "Packing the assets for the page (sounds as Ogg Vorbis)")
add_custom_target(ry_page_assets DEPENDS "${_page_data}/assets/manifest.json")
add_dependencies(ragyard ry_page_assets)

foreach(file index.html page.js)
  configure_file("${PROJECT_SOURCE_DIR}/web/${file}" "${CMAKE_BINARY_DIR}/${file}" COPYONLY)
endforeach()
# The game's icon for the tab and a phone's home screen.
foreach(size 64 256)
  configure_file("${PROJECT_SOURCE_DIR}/assets/icons/ragyard-${size}.png" "${CMAKE_BINARY_DIR}/icon-${size}.png" COPYONLY)
endforeach()
# settings.js: what a deployment decides about the page. The suggestion box's server (as
# --suggestions-url; its answers must carry CORS headers for the page's origin, or it is on
# the page's own site); empty: the page has none, and its panel says so.
set(RAGYARD_WEB_SUGGESTIONS_URL "" CACHE STRING "The page's suggestion box server, https://HOST/PATH/ (empty: none)")
if(NOT RAGYARD_WEB_SUGGESTIONS_URL MATCHES "^(https?://[^\"'\\<> ]+)?$")
  message(FATAL_ERROR "RAGYARD_WEB_SUGGESTIONS_URL is not a web address: ${RAGYARD_WEB_SUGGESTIONS_URL}")
endif()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/settings.js" CONTENT
  "// Written by the build (RAGYARD_WEB_SUGGESTIONS_URL).\nwindow.ragyardSettings = { suggestionsUrl: \"@RAGYARD_WEB_SUGGESTIONS_URL@\" };\n" @ONLY)
set_target_properties(ragyard PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_options(ragyard PRIVATE
  "--pre-js=${PROJECT_SOURCE_DIR}/web/pre.js"
  "--preload-file=${_page_data}/assets@/assets"
  "--preload-file=${_fonts}/DejaVuSans.ttf@${_fonts}/DejaVuSans.ttf"
  "--preload-file=${_fonts}/DejaVuSans-Bold.ttf@${_fonts}/DejaVuSans-Bold.ttf"
  -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=0
  # SDL's audio callback calls into the game through dynCall.
  -sDYNCALLS=1
  "-sEXPORTED_FUNCTIONS=_main,_ragyard_dump"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS,dynCall"
  $<$<CONFIG:Release>:-O3>)
set_property(TARGET ragyard APPEND PROPERTY LINK_DEPENDS
  "${PROJECT_SOURCE_DIR}/web/pre.js" "${_page_data}/assets/manifest.json")

# The people benchmark as WebAssembly in node (scripts/bench, against the native one): the
# same code the page runs, reading the checkout's assets from the real file system.
add_executable(ry_bench_people_node EXCLUDE_FROM_ALL "${PROJECT_SOURCE_DIR}/bench/people_bench.cpp")
target_link_libraries(ry_bench_people_node PRIVATE ry_content ry_creatures ry_objects)
target_link_options(ry_bench_people_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1 $<$<CONFIG:Release>:-O3>)
set_target_properties(ry_bench_people_node PROPERTIES SUFFIX ".js")
