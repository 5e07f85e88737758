# tolvern_add_test(<name> SOURCES <files...> [LIBS <targets...>] [WORKING_DIRECTORY <dir>])
# Every test executable is registered here and only here, so a test file
# that is not listed in a tolvern_add_test call does not exist.
function(tolvern_add_test name)
  cmake_parse_arguments(arg "" "WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main tolvern_warnings)
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # The build folder reaches the tests in their environment (one variable:
  # gtest_discover_tests splits a property value at every ";").
  gtest_discover_tests(${name} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY}
                       DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "TOLVERN_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
