// linesetconv INPUT: converts a list of points in "#" groups into polyline
// records with bounding boxes, written to INPUT.txt.
#include <cstdio>
#include <exception>

#include "console_pause.h"
#include "line_set_converter.h"

namespace {

int Run(const char* inputName) {
  linesetconv::LineSetConverter converter;
  const bool converted = converter.ReadInput(inputName) && converter.Convert() && converter.WriteOutput();
  std::fflush(stdout);
  linesetconv::WaitForKeyIfInteractive();
  return converted ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fputs("usage: linesetconv INPUT\n"
               "  INPUT holds one point per line as \"x;y\" (longitude;latitude), in groups\n"
               "  opened by \"#\" lines; the polylines are written to INPUT.txt\n",
               stderr);
    linesetconv::WaitForKeyIfInteractive();
    return 2;
  }
  try {
    return Run(argv[1]);
  } catch (const std::exception& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "linesetconv: %s\n", failure.what());
    return 1;
  }
}
