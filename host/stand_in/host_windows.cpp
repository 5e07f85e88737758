/*
 * Keeps a record of each window in order of creation and decides which one a request is about.
 * Entries are appended and never removed, so a window's number follows from its position, and
 * closing changes only its flag.
 */
#include "host_windows.h"

#include <cstring>

namespace tolvern_host {

void HostWindows::RegisterPluginClass(std::uint32_t value, std::uint32_t classCode) {
  classRegistered_ = true;
  registeredClass_ = classCode;
  registeredValue_ = value;
}

HostWindow& HostWindows::Create(std::uint32_t classCode, const std::int32_t (&arguments)[5]) {
  HostWindow& window = windows_.emplace_back();
  // The size already counts the new entry, so the first window gets number 1 and reference
  // 0x00A10001.
  window.number = static_cast<std::int32_t>(windows_.size());
  window.reference = kFirstWindowReference + static_cast<std::uint32_t>(window.number);
  window.classCode = classCode;
  std::memcpy(window.arguments, arguments, sizeof window.arguments);
  // Decided once, here: a class registered later does not change windows that already exist.
  window.pluginClass = classRegistered_ && classCode == registeredClass_;
  return window;
}

// Closed windows are found as well, so callers have to look at the open flag themselves.
HostWindow* HostWindows::Find(std::uint32_t reference) {
  for (HostWindow& window : windows_) {
    if (window.reference == reference) {
      return &window;
    }
  }
  return nullptr;
}

const HostWindow* HostWindows::NewestOpen() const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->open) {
      return &*it;
    }
  }
  return nullptr;
}

HostWindow* HostWindows::DataWindow() {
  // A window being made goes first, ahead of the search by age and class.
  if (creating_ != nullptr) {
    return creating_;
  }
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->open && it->pluginClass) {
      return &*it;
    }
  }
  return nullptr;
}

}  // namespace tolvern_host
