// The windows the plug-in had the host make, and the window class it
// registered. Windows are kept after they close (in a deque, so their
// data words stay where the plug-in was told they are).
#pragma once

#include <cstdint>
#include <deque>

namespace tolvern_host {

// A window the plug-in had the host make.
struct HostWindow {
  std::uint32_t reference = 0;  // what HostCreateWindow returned
  std::uint32_t classCode = 0;
  std::int32_t arguments[5] = {};  // the five values after the class code, in order
  bool open = true;
  bool pluginClass = false;        // class registered by the plug-in: window data callbacks run
  std::uint32_t dataWord = 0;      // host-owned word whose address HostGetWindowData returns
  std::uint32_t dataSlotWord = 0;  // word handed to MapWindowDataCreate as its third argument
  std::int32_t number = 0;         // 1, 2, ... in order of creation
};

class HostWindows {
 public:
  static constexpr std::uint32_t kFirstWindowReference = 0x00A10000;

  void RegisterPluginClass(std::uint32_t value, std::uint32_t classCode);
  bool classRegistered() const { return classRegistered_; }
  std::uint32_t registeredClassCode() const { return registeredClass_; }
  std::uint32_t registeredValue() const { return registeredValue_; }

  // A new open window; of the plug-in's class when that is registered.
  HostWindow& Create(std::uint32_t classCode, const std::int32_t (&arguments)[5]);
  HostWindow* Find(std::uint32_t reference);
  const HostWindow* NewestOpen() const;
  bool anyOpen() const { return NewestOpen() != nullptr; }
  const std::deque<HostWindow>& all() const { return windows_; }

  // The window HostGetWindowData answers for: the one being made, else the
  // newest open window of the plug-in's class; null when there is none.
  HostWindow* DataWindow();
  // Set while MapWindowDataCreate runs for a window being made.
  void SetCreating(HostWindow* window) { creating_ = window; }

  // The word HostGetWindowData gives when no window answers.
  std::uint32_t* fallbackDataWord() { return &fallbackDataWord_; }

 private:
  bool classRegistered_ = false;
  std::uint32_t registeredClass_ = 0;
  std::uint32_t registeredValue_ = 0;
  std::deque<HostWindow> windows_;
  HostWindow* creating_ = nullptr;
  std::uint32_t fallbackDataWord_ = 0;
};

}  // namespace tolvern_host
