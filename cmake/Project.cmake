# Helpers shared by every folder's CMakeLists.txt.

add_compile_options(-Wall -Wextra)
if(WERROR)
  add_compile_options(-Werror)
endif()
# lld links the test and fuzz programs about five times faster than the
# default linker (tools/deps.d/build installs it). The benchmark build keeps
# the default linker its figures were taken with: linked by lld, zlib's
# inflate (a baseline) runs a third faster and the mixer a seventh faster,
# which moves their ratios without any change to the code they measure.
option(LINK_WITH_LLD "Link the programs with lld" ON)
if(LINK_WITH_LLD)
  add_link_options(-fuse-ld=lld)
endif()
if(SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(FUZZ)
  # No vptr check where the fuzz targets are built: it looks a vtable up in a
  # cache indexed by a hash of its address, so its branches, which the fuzz
  # targets count as coverage and follow in their mutations, moved with the
  # program's layout, and with it with the length of the clone's path (the
  # sanitizers keep the source paths of their checks in the program).
  add_compile_options(-fno-sanitize=vptr)
endif()

# Headers that most files of a library include: parsed once per library
# (target_precompile_headers) instead of once per file, which took a third to
# half of its build time. The window framework's and the editor's files get
# the Qt headers of the framework's own headers as well.
set(PROJECT_PRECOMPILED_HEADERS
  <algorithm> <array> <cmath> <cstdint> <cstring> <memory> <optional> <span> <string> <vector>)
set(PROJECT_QT_PRECOMPILED_HEADERS ${PROJECT_PRECOMPILED_HEADERS}
  <QApplication> <QWidget> <QMainWindow> <QPainter> <QImage> <QPixmap> <QFont> <QStyle> <QWindow>
  <QScrollBar> <QPushButton>)

# project_library(<name> [DEPS <targets>...] [EXCLUDE <regex>] [QT])
# A static library from every .cpp below the current folder, tests excluded.
# Headers are included from the repository root: #include "foundation/Log.h".
# QT: the library's files include the Qt headers too (precompiled with clang).
function(project_library name)
  cmake_parse_arguments(ARG "QT" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  if(FUZZ)
    # Coverage instrumentation in every library, so the fuzz targets see the
    # code they drive; test programs do without it.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  # gcc 12 at -O2 reports false array-bounds faults in the standard string
  # code when it comes from a precompiled header: only clang precompiles.
  # A precompiled header holds its build folder's paths, so ccache could not
  # reuse the files compiled with it in another folder: with a compiler
  # launcher the headers are parsed per file, as before.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    if(ARG_QT)
      target_precompile_headers(${name} PRIVATE ${PROJECT_QT_PRECOMPILED_HEADERS})
    else()
      target_precompile_headers(${name} PRIVATE ${PROJECT_PRECOMPILED_HEADERS})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY PROJECT_LIBRARIES ${name})
endfunction()

# What every test process finds in its environment, whatever the shell that
# started ctest: Qt, EGL and SDL without a display or a sound device, and the
# sanitizers' settings (which the shell's own can extend). The registry file
# is the test program's own (testing/TestMain.cpp).
set(PROJECT_TEST_ENVIRONMENT QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy EGL_PLATFORM=surfaceless)
set(PROJECT_TEST_ENVIRONMENT_CHANGES DISPLAY=unset: WAYLAND_DISPLAY=unset:)
if(SANITIZE)
  list(APPEND PROJECT_TEST_ENVIRONMENT_CHANGES
    ASAN_OPTIONS=string_prepend:detect_leaks=1:abort_on_error=1:
    UBSAN_OPTIONS=string_prepend:print_stacktrace=1:halt_on_error=1:)
endif()

# project_test_properties(<label> <test>...)
# The label and the test environment for tests made with add_test().
function(project_test_properties label)
  set_tests_properties(${ARGN} PROPERTIES LABELS ${label}
    ENVIRONMENT "${PROJECT_TEST_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${PROJECT_TEST_ENVIRONMENT_CHANGES}")
endfunction()

# The test environment for the tests that gtest_discover_tests() finds in
# <exe> when ctest starts: a script that ctest runs after the discovery sets it
# on the list of tests the discovery leaves in <exe>_TESTS.
function(project_discovered_test_environment exe)
  string(JOIN ";" environment ${PROJECT_TEST_ENVIRONMENT})
  string(JOIN ";" changes ${PROJECT_TEST_ENVIRONMENT_CHANGES})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_environment.cmake)
  file(CONFIGURE OUTPUT ${script} @ONLY CONTENT [=[
if(@exe@_TESTS)
  set_tests_properties(${@exe@_TESTS} PROPERTIES
    ENVIRONMENT [==[@environment@]==]
    ENVIRONMENT_MODIFICATION [==[@changes@]==])
endif()
]=])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# project_programs_outside_sanitizer_build(<targets>...)
# The sanitizer build runs tests and fuzz targets, not the programs: it leaves
# them out of its default target.
function(project_programs_outside_sanitizer_build)
  if(SANITIZE)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# project_tests(<name> [DIR <subfolder>] [LIBS <targets>...])
# One test program per test folder below the current folder (or its DIR):
#   tests/      label unit        tests/gl/   label gl
#   tests/gui/  label gui         tests/slow/ label slow
#   tests/desktop/  label desktop: each test on an X display of its own with
#                   a window manager (tools/desktop-session)
function(project_tests name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  set(base ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIR)
    set(base ${base}/${ARG_DIR})
  endif()
  foreach(kind unit gl gui slow desktop)
    if(kind STREQUAL "unit")
      set(dir ${base}/tests)
      set(exe ${name}_tests)
    else()
      set(dir ${base}/tests/${kind})
      set(exe ${name}_${kind}_tests)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
      continue()
    endif()
    add_executable(${exe} ${sources})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} testing testing_main GTest::gtest GTest::gmock)
    if(SANITIZE AND kind MATCHES "^(gl|gui)$")
      target_link_libraries(${exe} PRIVATE testing_gl_driver)
    endif()
    # Test code itself is compiled without optimisation: optimising the test
    # macros' expansions took most of a test file's build time. The
    # libraries under test keep their flags.
    target_compile_options(${exe} PRIVATE -O0 $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # Test files share most of their headers (gtest, gmock, Qt): compiled a
    # few at a time in one unit, each header is parsed once per batch.
    set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(kind STREQUAL "desktop")
      # the listing and every test run through the desktop's start-up
      set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/desktop-session)
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${kind}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    project_discovered_test_environment(${exe})
  endforeach()
endfunction()
