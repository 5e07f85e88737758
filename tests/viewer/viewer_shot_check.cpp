// viewer_shot_check: checks a window dump of tolvern-viewer (from `xwd`)
// for what the plug-in and the viewer should show. Used by
// scripts/viewer-test; prints one line per check and exits 1 when any fails.
//
//   viewer_shot_check SHOT.xwd --scale N [--font FILE] CHECK...
//     size                  the dump has the viewer window's size at this scale
//     cross                 all 21 pixels of the red centre cross are there
//     no-cross              none of them is
//     caption TEXT          the range caption reads TEXT
//     panel LINE TEXT       line LINE (from 0) of the status panel reads TEXT
//     differs OTHER X0 Y0 X1 Y1   some canvas pixel of [X0,X1)x[Y0,Y1) differs from dump OTHER
//     same OTHER X0 Y0 X1 Y1      none does
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shot_checks.h"
#include "viewer_frame.h"
#include "xwd_image.h"

namespace {

using namespace tolvern_viewer_test;
namespace viewer = tolvern_host::viewer;

int Usage(const char* problem) {
  std::fprintf(stderr,
               "viewer_shot_check: %s\n"
               "usage: viewer_shot_check SHOT.xwd --scale N [--font FILE] CHECK...\n"
               "checks: size | cross | no-cross | caption TEXT | panel LINE TEXT |\n"
               "        differs OTHER.xwd X0 Y0 X1 Y1 | same OTHER.xwd X0 Y0 X1 Y1\n",
               problem);
  return 2;
}

bool ToInt(const std::string& text, std::int32_t& value) {
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || parsed < -100000 || parsed > 100000) {
    return false;
  }
  value = static_cast<std::int32_t>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    return Usage("no dump given");
  }
  std::string shotPath = args[0];
  std::int32_t scale = 0;
  BitmapFont font;
  std::size_t i = 1;
  for (; i + 1 < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
    if (args[i] == "--scale") {
      if (!ToInt(args[i + 1], scale) || scale < 1) return Usage("bad --scale");
    } else if (args[i] == "--font") {
      std::string error = font.LoadFile(args[i + 1]);
      if (!error.empty()) {
        std::fprintf(stderr, "viewer_shot_check: font %s: %s\n", args[i + 1].c_str(), error.c_str());
        return 2;
      }
    } else {
      return Usage(("unknown option " + args[i]).c_str());
    }
  }
  if (scale < 1) {
    return Usage("--scale is needed");
  }
  RgbImage shot;
  std::string error = ReadXwdFile(shotPath, shot);
  if (!error.empty()) {
    std::fprintf(stderr, "viewer_shot_check: %s\n", error.c_str());
    return 2;
  }

  int failures = 0;
  auto report = [&](bool ok, const std::string& what, const std::string& detail) {
    std::printf("%s: %s: %s%s%s\n", ok ? "ok" : "FAIL", shotPath.c_str(), what.c_str(), detail.empty() ? "" : ": ",
                detail.c_str());
    if (!ok) ++failures;
  };

  while (i < args.size()) {
    const std::string check = args[i++];
    auto need = [&](std::size_t n) { return i + n <= args.size(); };
    if (check == "size") {
      std::int32_t w = viewer::kFrameWidth * scale;
      std::int32_t h = viewer::kFrameHeight * scale;
      report(shot.width == w && shot.height == h, "window is " + std::to_string(w) + "x" + std::to_string(h),
             std::to_string(shot.width) + "x" + std::to_string(shot.height) + " seen");
    } else if (check == "cross" || check == "no-cross") {
      std::int32_t seen = CountCrossCells(shot, scale);
      bool want = check == "cross";
      report(want ? seen == kCrossPixels : seen == 0, want ? "red centre cross shown" : "no red centre cross",
             std::to_string(seen) + " of " + std::to_string(kCrossPixels) + " cross pixels red");
    } else if (check == "caption" && need(1)) {
      std::string text = args[i++];
      std::string why = CheckText(shot, scale, font, text, kCaptionX, kCaptionY, kSymbolColour);
      report(why.empty(), "caption reads \"" + text + "\"", why);
    } else if (check == "panel" && need(2)) {
      std::int32_t line = 0;
      if (!ToInt(args[i], line) || line < 0) return Usage("bad panel line number");
      std::string text = args[i + 1];
      i += 2;
      std::string why = CheckText(shot, scale, font, text, viewer::kMapSide + viewer::kPanelTextLeft,
                                  viewer::PanelLineTop(font, line), viewer::kPanelTextColour);
      report(why.empty(), "panel line " + std::to_string(line) + " reads \"" + text + "\"", why);
    } else if ((check == "differs" || check == "same") && need(5)) {
      RgbImage other;
      error = ReadXwdFile(args[i], other);
      if (!error.empty()) {
        std::fprintf(stderr, "viewer_shot_check: %s\n", error.c_str());
        return 2;
      }
      std::int32_t box[4];
      for (int k = 0; k < 4; ++k) {
        if (!ToInt(args[i + 1 + static_cast<std::size_t>(k)], box[k])) return Usage("bad region");
      }
      std::string otherPath = args[i];
      i += 5;
      if (other.width != shot.width || other.height != shot.height) {
        report(false, "compared with " + otherPath, "the dumps differ in size");
        continue;
      }
      std::int32_t cells = CountDifferentCells(shot, other, scale, box[0], box[1], box[2], box[3]);
      std::string region = "canvas [" + std::to_string(box[0]) + "," + std::to_string(box[2]) + ")x[" +
                           std::to_string(box[1]) + "," + std::to_string(box[3]) + ")";
      bool want = check == "differs";
      report(want ? cells > 0 : cells == 0, region + (want ? " differs from " : " is the same as ") + otherPath,
             std::to_string(cells) + " pixels differ");
    } else {
      return Usage(("bad or incomplete check " + check).c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}
