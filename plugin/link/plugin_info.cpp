/*
 * Fills the host's description record bytewise at fixed offsets, so the record's address needs no
 * particular alignment.
 */
#include "link/plugin_info.h"

#include <cstdint>
#include <cstring>

#include "link/host_abi.h"

namespace {

// N comes from the array's type and counts the terminator: kName copies 16 bytes. A text too long
// for its field stops the build.
template <std::size_t N>
void WriteText(unsigned char* record, std::size_t offset, const char (&text)[N]) {
  static_assert(N <= host_abi::plugin_info::kTextFieldBytes, "a text must fit its field with its terminator");
  std::memcpy(record + offset, text, N);
}

}  // namespace

void WritePluginInfo(void* info) {
  if (info == nullptr) {
    return;
  }
  namespace layout = host_abi::plugin_info;
  auto* record = static_cast<unsigned char*>(info);
  WriteText(record, layout::kNameOffset, plugin_info_text::kName);
  WriteText(record, layout::kCompanyOffset, plugin_info_text::kCompany);
  WriteText(record, layout::kAuthorOffset, plugin_info_text::kAuthor);
  WriteText(record, layout::kVersionOffset, plugin_info_text::kVersion);
  WriteText(record, layout::kContactOffset, plugin_info_text::kContact);
  // A 32-bit object, so that exactly four bytes are copied.
  const std::int32_t value = plugin_info_text::kValue;
  std::memcpy(record + layout::kValueOffset, &value, sizeof value);
}
