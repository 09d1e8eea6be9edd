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

# ry_test(NAME LABEL labels... SOURCES... [DEPS targets...] [GL] [SPLIT])
# A GoogleTest executable registered with CTest under the label of its folder,
# so `ctest -L platform` runs that group. Tests run from the build folder with
# RAGYARD_SOURCE_DIR pointing at the checkout (assets, fixtures). A GL test draws with
# OpenGL: it runs under a private Xvfb server when xvfb-run exists and skips itself
# (GTEST_SKIP) when no window can be opened (xvfb-run -a finds a free display and tries the
# next when another test took it first, so GL tests run side by side).
# SPLIT registers one CTest entry per test case instead of one for the executable (see
# ry_split_entries), so `ctest -j` spreads a binary of long cases over every core.
function(ry_test name)
  cmake_parse_arguments(A "GL;SPLIT" "" "LABEL;SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  # Shared test helpers live in tests/support ("support/game_fixture.h").
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE RAGYARD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  find_program(RY_XVFB_RUN xvfb-run)
  set(command $<TARGET_FILE:${name}>)
  if(A_GL AND RY_XVFB_RUN)
    set(command ${RY_XVFB_RUN} -a -s "-screen 0 1280x720x24" $<TARGET_FILE:${name}>)
  endif()
  if(A_SPLIT)
    ry_split_entries(${name} "${A_SOURCES}" entries ${command})
  else()
    add_test(NAME ${name} COMMAND ${command})
    set(entries ${name})
  endif()
  set_tests_properties(${entries} PROPERTIES LABELS "${A_LABEL}" TIMEOUT 600
    ENVIRONMENT "RAGYARD_SOURCE_DIR=${PROJECT_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()

# ry_split_entries(NAME SOURCES OUT command...): one CTest entry per TEST, TEST_F or TEST_P
# found in SOURCES, named NAME.Suite.Case and running `command --gtest_filter=...` (a TEST_P
# entry runs every parameter), plus NAME.others for any case the sources do not spell out on
# one line (none, normally). The sources are read again whenever they change. An entry whose
# case is gone fails ("Running 0 tests"), so a stale list never passes silently.
function(ry_split_entries name sources out)
  set(command ${ARGN})
  set(entries "")
  set(patterns "")
  foreach(src ${sources})
    get_filename_component(path ${src} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "^[ \t]*TEST(_F|_P)?[ \t]*\\([ \t]*[A-Za-z0-9_]+[ \t]*,[ \t]*[A-Za-z0-9_]+[ \t]*\\)")
    foreach(line ${lines})
      string(REGEX MATCH "TEST(_F|_P)?[ \t]*\\([ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+)" m "${line}")
      set(kind "${CMAKE_MATCH_1}")
      set(case ${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
      if(case MATCHES "\\.DISABLED_" OR "${name}.${case}" IN_LIST entries)
        continue()
      endif()
      if(kind STREQUAL "_P")
        set(filter "*/${case}/*")
      else()
        set(filter "${case}")
      endif()
      add_test(NAME ${name}.${case} COMMAND ${command} --gtest_filter=${filter})
      set_tests_properties(${name}.${case} PROPERTIES FAIL_REGULAR_EXPRESSION "Running 0 tests")
      list(APPEND entries ${name}.${case})
      list(APPEND patterns ${filter})
    endforeach()
  endforeach()
  if(NOT entries)
    message(FATAL_ERROR "${name}: no TEST(Suite, Case) found in its sources; drop SPLIT")
  endif()
  list(JOIN patterns ":" negative)
  add_test(NAME ${name}.others COMMAND ${command} --gtest_filter=-${negative})
  list(APPEND entries ${name}.others)
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

# ry_unity_batches(TARGET SIZE n FILES...): compiles the FILES of TARGET in batches of n, in
# place of the usual batches of all its sources; a source of TARGET not named here compiles
# by itself. For a target many hands add files to at once, each file with helpers of its
# own: a file joins a batch once its private names are known not to clash.
function(ry_unity_batches target)
  cmake_parse_arguments(A "" "SIZE" "FILES" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(i 0)
  foreach(file ${A_FILES})
    math(EXPR batch "${i} / ${A_SIZE}")
    set_source_files_properties(${file} PROPERTIES UNITY_GROUP ${target}_${batch})
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

# ry_gl_test(NAME LABEL SOURCES... [DEPS targets...]): ry_test(... GL).
function(ry_gl_test name)
  ry_test(${name} ${ARGN} GL)
endfunction()
