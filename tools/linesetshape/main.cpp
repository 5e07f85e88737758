// linesetshape: shapes lines for the map as the converter's input, or adds
// the copies beyond the antimeridian. See --help.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "shape_program.h"

namespace {

// Standard output as bytes: the same file on every platform.
class StandardOutput : public line_shape::TextSink {
 public:
  // The sink interface returns nothing, so a short write is remembered here and reported once at
  // the end; shaping carries on meanwhile.
  void Write(std::string_view text) override {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
      failed_ = true;
    }
  }
  bool Failed() const { return failed_; }

 private:
  bool failed_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
#ifdef _WIN32
  // In text mode Windows would write each line feed as a carriage return and a line feed.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    StandardOutput out;
    std::string help;
    std::string errors;
    int status = linesetshape::RunLineSetShape(arguments, out, help, errors);
    std::fputs(help.c_str(), stdout);
    // fwrite may only have filled the buffer, so a full disk can first show at this flush. It
    // comes after the help text to cover that too, and a failure replaces whatever status the run
    // returned.
    if (std::fflush(stdout) != 0 || out.Failed()) {
      errors += "linesetshape: cannot write to standard output\n";
      status = linesetshape::kShapeFailed;
    }
    std::fputs(errors.c_str(), stderr);
    return status;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise take it and print a
    // less useful message.
    std::fputs("linesetshape: not enough memory for the input\n", stderr);
    return linesetshape::kShapeFailed;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "linesetshape: %s\n", failure.what());
    return linesetshape::kShapeFailed;
  } catch (...) {
    std::fputs("linesetshape: failed for a reason it cannot name\n", stderr);
    return linesetshape::kShapeFailed;
  }
}
