// The description record the plug-in writes into the host's PluginInfo.
#pragma once

namespace plugin_info_text {
constexpr char kName[] = "TOLVERN-011 DLL";
constexpr char kCompany[] = "Ombrel Inc.";
constexpr char kAuthor[] = "Anwe Tolbrisk";
constexpr char kVersion[] = "10/23/03 -0.1.0";
constexpr char kContact[] = "moving-map@ombrel.example";
constexpr int kValue = 100;
}  // namespace plugin_info_text

// Writes the five texts (each with its terminating zero) and the value 100
// at their byte offsets of the host's record at `info`, which must hold at
// least 644 bytes. No other byte is written, not even the ones behind a
// terminator. A null `info` is left alone.
void WritePluginInfo(void* info);
