# ry_library(NAME SOURCES... [DEPS targets...])
# One static library per seam or subsystem; its folder's parent (src/) is the include root,
# so code includes "platform/core/scene.h", "interaction/grabber.h".
function(ry_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(RAGYARD_DEV_BUILD)
    target_compile_definitions(${name} PUBLIC RAGYARD_DEV_BUILD=1)
  endif()
endfunction()

# ry_test(NAME LABEL labels... SOURCES... [DEPS targets...] [GL])
# A GoogleTest executable registered with CTest under the label of its folder,
# so `ctest -L platform` runs that group. Tests run from the build folder with
# RAGYARD_SOURCE_DIR pointing at the checkout (assets, fixtures). A GL test draws with
# OpenGL: it runs under a private Xvfb server when xvfb-run exists and skips itself
# (GTEST_SKIP) when no window can be opened.
function(ry_test name)
  cmake_parse_arguments(A "GL" "" "LABEL;SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  # Shared test helpers live in tests/support ("support/game_fixture.h").
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE RAGYARD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  find_program(RY_XVFB_RUN xvfb-run)
  if(A_GL AND RY_XVFB_RUN)
    add_test(NAME ${name} COMMAND ${RY_XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL}" TIMEOUT 600
    ENVIRONMENT "RAGYARD_SOURCE_DIR=${PROJECT_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()

# ry_gl_test(NAME LABEL SOURCES... [DEPS targets...]): ry_test(... GL).
function(ry_gl_test name)
  ry_test(${name} ${ARGN} GL)
endfunction()
