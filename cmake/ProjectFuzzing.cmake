# With TOLVERN_FUZZ every target of the tree is built with coverage
# instrumentation and ASan+UBSan, so libFuzzer sees the branches of the core
# libraries, the plug-in and the host stand-in, and a fault on either side of
# the host boundary stops the run. Only the executables under fuzz/ link the
# libFuzzer driver itself (-fsanitize=fuzzer, fuzz/CMakeLists.txt).
#
# clang links the sanitizer runtime into programs only; a shared library
# takes its symbols from the program that loads it. The plug-in links with
# --no-undefined, so shared libraries get -z undefs, which comes after the
# target's own link options on the command line and so takes effect.
if(TOLVERN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOLVERN_FUZZ needs clang; use the linux-i386-fuzz preset")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:-Wl,-z,undefs>)
endif()
