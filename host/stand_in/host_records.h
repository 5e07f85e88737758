// The two records the host owns and hands DLLInit: the PluginRecord (its
// callback words) and the PluginInfo (the description). Both start filled
// with sentinels, so every byte the plug-in writes shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/host_abi.h"

namespace tolvern_host {

class HostRecords {
 public:
  static constexpr std::uint32_t kRecordSentinel = 0xA5A5A5A5;
  static constexpr unsigned char kInfoSentinel = 0xCD;
  static constexpr std::size_t kRecordWords = 32;
  static constexpr std::size_t kInfoBytes = 768;

  HostRecords();

  std::uint32_t* record() { return record_.data(); }
  unsigned char* info() { return info_.data(); }
  std::size_t recordBytes() const { return sizeof record_; }
  std::size_t infoBytes() const { return sizeof info_; }
  std::uint32_t RecordWord(std::size_t word) const { return record_.at(word); }
  // The text at offset, up to its first zero or 128 bytes.
  std::string InfoText(std::size_t offset) const;
  std::int32_t InfoValue() const;  // 32-bit word at byte 640
  // The callback in `word`; null when it is 0 or still the sentinel.
  void* CallbackAddress(std::size_t word) const;

 private:
  std::array<std::uint32_t, kRecordWords> record_{};
  std::array<unsigned char, kInfoBytes> info_{};
};

}  // namespace tolvern_host
