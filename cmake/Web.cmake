# The web build (configured with emcmake, see scripts/web): the game compiled to WebAssembly
# for a page in the browser. SDL2 and Box2D are Debian's own source packages built for the
# web by scripts/web-deps into RAGYARD_WEB_DEPS; ImGui compiles from Debian's source package
# here; the header-only libraries (nlohmann-json, stb) are the ones the desktop build uses.
set(RAGYARD_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH
  "Where scripts/web-deps left the web builds of SDL2 and Box2D and ImGui's sources")
set(_web_prefix "${RAGYARD_WEB_DEPS}/prefix")
file(GLOB _web_imgui LIST_DIRECTORIES true "${RAGYARD_WEB_DEPS}/src/imgui-*")
foreach(need "${_web_prefix}/lib/libSDL2.a" "${_web_prefix}/lib/libbox2d.a" "${_web_imgui}/imgui.cpp")
  if(NOT EXISTS "${need}")
    message(FATAL_ERROR "The web build needs ${need}, which scripts/web-deps makes: run scripts/web")
  endif()
endforeach()

# The game catches the JSON library's exceptions (bad preference files, scripts, saves).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Emscripten 3.1.6's C++ library lacks a few C++20 names the game uses (std::coroutine_handle
# and friends are still under std::experimental, std::bit_cast and std::to_chars for floats are missing): web/compat gives
# them, in front of the library's own headers, and steps aside where the library has them.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/web/compat")
add_compile_options(-Wno-deprecated-experimental-coroutine)
# A sequence that hands over to another (symmetric transfer) is a tail call: WebAssembly's
# tail calls (Chrome and Firefox since 2023, Safari since 18.2).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)

# The page has no tests, benchmarks or tools of its own (tests/web drives it in a browser).
set(RAGYARD_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(RAGYARD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(RAGYARD_TOOLS OFF CACHE BOOL "Build the development tools" FORCE)

# Host headers that are plain C++ (no system calls, nothing compiled): reached through a
# folder of their own, so nothing else of the host's /usr/include enters the web build.
set(_web_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${_web_headers}")
foreach(dir nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/setup installs it")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${_web_headers}/${dir}" SYMBOLIC)
endforeach()

add_library(box2d::box2d STATIC IMPORTED)
set_target_properties(box2d::box2d PROPERTIES IMPORTED_LOCATION "${_web_prefix}/lib/libbox2d.a"
  INTERFACE_INCLUDE_DIRECTORIES "${_web_prefix}/include")
add_library(PkgConfig::SDL2 STATIC IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES IMPORTED_LOCATION "${_web_prefix}/lib/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${_web_prefix}/include/SDL2")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_web_headers}")
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_web_headers}")
# WebGL 2 only: the renderer needs ES 3.0 (integer textures, texture arrays).
add_library(OpenGL::GL INTERFACE IMPORTED)
set_target_properties(OpenGL::GL PROPERTIES INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")

# What Debian's libstb has compiled in on the desktop: the image reader and writer and the
# Vorbis decoder.
add_library(stb STATIC web/stb.c)
target_link_libraries(stb PUBLIC PkgConfig::STB)

# ImGui as Debian's libimgui has it: the library and its std::string text fields.
add_library(ry_imgui STATIC "${_web_imgui}/imgui.cpp" "${_web_imgui}/imgui_draw.cpp"
  "${_web_imgui}/imgui_tables.cpp" "${_web_imgui}/imgui_widgets.cpp" "${_web_imgui}/misc/cpp/imgui_stdlib.cpp")
target_include_directories(ry_imgui SYSTEM PUBLIC "${_web_imgui}" "${_web_imgui}/misc/cpp")
set_target_properties(ry_imgui PROPERTIES UNITY_BUILD OFF)
add_library(PkgConfig::IMGUI ALIAS ry_imgui)
