# One interface target carries the warning policy; every target links it.
add_library(tolvern_warnings INTERFACE)
target_compile_options(tolvern_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wconversion -Wsign-conversion -Wcast-align -Wnon-virtual-dtor
  -Wold-style-cast -Wnull-dereference -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough -Wundef)
