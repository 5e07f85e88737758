/*
 * Turns script text into a list of steps and plays them back against a clock. ParseScript checks
 * lines as it reads them and stops at the first bad one, so number ranges are settled before play
 * begins. ScriptPlayer keeps its place in the list and the end of the running wait, and Due hands
 * out steps until a wait holds it up.
 */
#include "viewer_script.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

namespace tolvern_host::viewer {

namespace {

// The largest wait a script may ask for: a day, in milliseconds.
constexpr long kLongestWait = 86400000;

bool ReadNumber(const std::string& text, long low, long high, std::int32_t& value) {
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  // strtol reports overflow through errno but does not clear it on success, so an earlier error
  // would otherwise look like one from this text.
  errno = 0;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) {
    return false;
  }
  value = static_cast<std::int32_t>(parsed);
  return true;
}

std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return {};
  }
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string ParseScript(const std::string& text, std::vector<ScriptStep>& steps) {
  steps.clear();
  std::istringstream input(text);
  std::string raw;
  std::int32_t number = 0;
  while (std::getline(input, raw)) {
    ++number;
    // Without a "#" find gives npos and substr keeps the whole line. Trim also drops the carriage
    // return of CRLF files.
    std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) {
      continue;
    }
    std::size_t space = line.find_first_of(" \t");
    std::string word = line.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : Trim(line.substr(space));
    std::string where = "line " + std::to_string(number) + ": ";
    ScriptStep step;
    step.line = number;
    if (word == "wait") {
      step.kind = ScriptStep::Kind::Wait;
      if (!ReadNumber(rest, 0, kLongestWait, step.milliseconds)) {
        return where + "wait needs milliseconds from 0 to " + std::to_string(kLongestWait);
      }
    } else if (word == "key") {
      step.kind = ScriptStep::Kind::Key;
      if (rest.empty()) {
        return where + "key needs a key name";
      }
      // The rest of the line is kept whole, so a name with a space in it, such as "Keypad +",
      // survives.
      step.keyName = rest;
    } else if (word == "click") {
      step.kind = ScriptStep::Kind::Click;
      std::istringstream fields(rest);
      std::string xText, yText, extra;
      fields >> xText >> yText;
      constexpr long kLimit = std::numeric_limits<std::int16_t>::max();
      // A missing coordinate leaves its text empty, which ReadNumber refuses; a third word makes
      // the last test true.
      if (!ReadNumber(xText, 0, kLimit, step.x) || !ReadNumber(yText, 0, kLimit, step.y) || (fields >> extra)) {
        return where + "click needs two canvas coordinates X Y";
      }
    } else if (word == "quit") {
      step.kind = ScriptStep::Kind::Quit;
      if (!rest.empty()) {
        return where + "quit takes nothing after it";
      }
    } else {
      return where + "unknown step \"" + word + "\" (wait, key, click, quit)";
    }
    steps.push_back(step);
  }
  return {};
}

std::string LoadScript(const std::string& path, std::vector<ScriptStep>& steps) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return "cannot open script " + path;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::string error = ParseScript(text.str(), steps);
  return error.empty() ? error : path + ": " + error;
}

// A wait is counted from the call that reaches it, not from the planned end of the one before.
// With "wait 500", "key x", "wait 500", Due(10.0) sets the end to 10.5 and returns nothing;
// Due(10.6) returns the key and sets the next end to 11.1. nowSeconds must not be negative, since
// a resumeAt_ below zero means that no wait is running.
std::vector<ScriptStep> ScriptPlayer::Due(double nowSeconds) {
  std::vector<ScriptStep> due;
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_];
    if (step.kind != ScriptStep::Kind::Wait) {
      due.push_back(step);
      ++next_;
      continue;
    }
    if (resumeAt_ < 0.0) {
      resumeAt_ = nowSeconds + step.milliseconds / 1000.0;
    }
    if (nowSeconds < resumeAt_) {
      break;
    }
    resumeAt_ = -1.0;
    ++next_;
  }
  return due;
}

}  // namespace tolvern_host::viewer
