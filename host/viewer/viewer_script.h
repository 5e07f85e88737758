// A scripted sequence of user input for tolvern-viewer --script. The window
// program turns each step into the window system's own event at its time,
// so scripted input takes the same road as a person's.
//
// One step per line; "#" starts a comment; blank lines are skipped:
//   wait MS       let MS milliseconds of real time pass
//   key NAME      press and release a key, by the window system's key name
//                 (x, Up, Left, F12, Keypad +, Escape, ...)
//   click X Y     press and release the left button at canvas pixel (X, Y)
//   quit          close the window
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvern_host::viewer {

struct ScriptStep {
  enum class Kind { Wait, Key, Click, Quit };
  Kind kind = Kind::Wait;
  std::int32_t milliseconds = 0;  // Wait
  std::string keyName;            // Key
  std::int32_t x = 0;             // Click, canvas pixels
  std::int32_t y = 0;
  std::int32_t line = 0;  // where it stands in the script
};

// Parses script text; an empty string on success, else "line N: ..." for
// the first bad line (steps then holds the lines before it).
std::string ParseScript(const std::string& text, std::vector<ScriptStep>& steps);
std::string LoadScript(const std::string& path, std::vector<ScriptStep>& steps);

// Feeds the steps out in real time: Due(now) returns the steps whose time
// has come, in order (a wait holds back everything after it).
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
  std::vector<ScriptStep> Due(double nowSeconds);
  bool finished() const { return next_ >= steps_.size(); }

 private:
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
  double resumeAt_ = -1.0;  // when the running wait ends; < 0: none running
};

}  // namespace tolvern_host::viewer
