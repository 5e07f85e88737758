# tolvern_add_test(<name> SOURCES <files...> [LIBS <targets...>] [WORKING_DIRECTORY <dir>]
#                  [PROPERTIES <property> <value> ...])
# Every test executable is registered here and only here, so a test file
# that is not listed in a tolvern_add_test call does not exist.
#
# Test executables are named after the tests/ folder that holds them:
# <folder>_test, or <folder>_<what>_test where a folder has several (e.g.
# tests/display: display_test, display_plugin_test). A name that breaks the
# rule stops the configuration. Each test ctest lists is named
# <executable>.<Suite>.<Test>, so a failing test's name tells where its
# sources are, and `ctest -R display_test` runs one executable's tests.
# PROPERTIES are set on each discovered test (e.g. FIXTURES_REQUIRED for
# tests that need data a set-up test makes). Every discovered test has a
# TIMEOUT of 600 s unless PROPERTIES give their own: many fork, wait or run
# a program, and none may hang the run.
function(tolvern_add_test name)
  cmake_parse_arguments(arg "" "WORKING_DIRECTORY" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT name MATCHES "^${folder}(_[a-z0-9_]+)?_test$")
    message(FATAL_ERROR "test executable ${name} in tests/${folder}: name it ${folder}_test or "
                        "${folder}_<what>_test")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main tolvern_warnings)
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # The build folder reaches the tests in their environment (one variable:
  # gtest_discover_tests splits a property value at every ";").
  gtest_discover_tests(${name} TEST_PREFIX "${name}." WORKING_DIRECTORY ${arg_WORKING_DIRECTORY}
                       DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "TOLVERN_BINARY_DIR=${PROJECT_BINARY_DIR}" TIMEOUT 600
                                  ${arg_PROPERTIES})
endfunction()
