// What went wrong while the plug-in ran, in the order it happened: unused
// slots the plug-in called, host rules it broke, and failures of the
// stand-in's own (a service that ran out of memory, say), which make the
// run's outcome unknown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvern_host {

class HostFaults {
 public:
  // Texts kept of the stand-in's own failures; all are counted.
  static constexpr std::size_t kKeptFailureTexts = 100;

  void Trapped(std::uint32_t slot) { trapped_.push_back(slot); }
  void RuleBroken(const std::string& message) { protocolErrors_.push_back(message); }
  // Never throws: a failure for want of memory is counted even when its
  // text cannot be kept.
  void StandInFailed(const char* where, const char* what) noexcept;

  // Unused slots the plug-in called, in call order (repeats included).
  const std::vector<std::uint32_t>& trappedSlots() const { return trapped_; }
  // Things a real host would refuse or trip over.
  const std::vector<std::string>& protocolErrors() const { return protocolErrors_; }
  const std::vector<std::string>& standInFailures() const { return standInFailures_; }
  std::size_t standInFailureCount() const { return standInFailureCount_; }
  bool standInFailed() const { return standInFailureCount_ != 0; }

 private:
  std::vector<std::uint32_t> trapped_;
  std::vector<std::string> protocolErrors_;
  std::vector<std::string> standInFailures_;
  std::size_t standInFailureCount_ = 0;
};

}  // namespace tolvern_host
