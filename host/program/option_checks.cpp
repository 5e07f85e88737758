#include "option_checks.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "bitmap_font.h"
#include "hostile/fp_environment.h"
#include "picture_memory.h"

namespace tolvern_host {

namespace {

// The word the x87 unit keeps when given `control`: some bits read back
// fixed whatever is loaded (bit 6 as one, bits 7 and 13-15 as zero on
// today's processors), and a word that does not survive the round trip
// would be reported on the plug-in's first return as one it changed.
std::uint16_t X87WordHeld(std::uint16_t control) {
  const hostile::FpEnvironment own = hostile::ReadFpEnvironment();
  hostile::ApplyX87Control(control);
  const std::uint16_t held = hostile::ReadFpEnvironment().x87Control;
  hostile::ApplyX87Control(own.x87Control);
  return held;
}

std::string Hex(std::uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
  return text;
}

std::string Bad(const char* option, const std::string& value, const std::string& why) {
  return std::string("bad value for ") + option + ": \"" + value + "\" (" + why + ")";
}

}  // namespace

std::string CheckRunOptions(const RunOptions& run) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(run.resourcesFolder, ignored)) {
    return Bad("--resources", run.resourcesFolder, "no such folder");
  }
  if (run.hostile.x87Control) {
    const std::uint16_t asked = *run.hostile.x87Control;
    const std::uint16_t held = X87WordHeld(asked);
    if (held != asked) {
      return Bad("--x87", Hex(asked), "this processor holds that control word as " + Hex(held));
    }
  }
  if (run.hostile.callTimeoutSeconds > kLongestCallTimeoutSeconds) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", run.hostile.callTimeoutSeconds);
    char longest[32];
    std::snprintf(longest, sizeof longest, "%.0f", kLongestCallTimeoutSeconds);
    return Bad("--call-timeout", seconds,
               std::string("at most ") + longest + " seconds, the longest the call watchdog can count");
  }
  std::int32_t glyphHeight = 0;
  if (!run.contactSheetFile.empty()) {
    BitmapFont font;
    if (font.LoadFile(run.resourcesFolder + "/FTTINY7.RAW").empty()) {
      glyphHeight = font.glyphHeight();
    }
  }
  return CheckPictureMemory(run, glyphHeight);
}

std::string CheckBatchFile(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  if (status.type() == std::filesystem::file_type::not_found) {
    return Bad("--batch", path, "no such file");
  }
  if (status.type() != std::filesystem::file_type::regular) {
    return Bad("--batch", path, "not a regular file");
  }
  return {};
}

}  // namespace tolvern_host
