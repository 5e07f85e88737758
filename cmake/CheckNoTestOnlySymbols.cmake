cmake_minimum_required(VERSION 3.25)
# cmake -DLIBRARY=... -DNAMES=... -DNM=... -P CheckNoTestOnlySymbols.cmake
# Fails when the symbol table of the built plug-in (every symbol, local ones
# too, as `nm -C` lists them) names a function of NAMES, one a line: code
# that only tests and benchmarks call does not ship. A library without a
# symbol table (stripped) has nothing to list and passes.
file(STRINGS ${NAMES} names)
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE symbols ERROR_VARIABLE ignored RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  execute_process(COMMAND ${NM} -C -D ${LIBRARY} OUTPUT_VARIABLE symbols ERROR_VARIABLE ignored RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(name IN LISTS names)
  # A demangled name is followed by its parameter list; a C name ends the line.
  string(REGEX MATCH "[ :]${name}(\\(|\n)" found "${symbols}")
  if(found)
    message(FATAL_ERROR "${LIBRARY} holds ${name}, which only tests call: keep it out of the plug-in's libraries "
                        "or in a file of its own that the plug-in does not reach")
  endif()
endforeach()
