#include "windows_device_name.h"

#include <algorithm>

namespace pending_output {

std::string WindowsDeviceName(const std::string& name) {
  const std::size_t last = name.find_last_of("/\\:");
  std::string base = name.substr(last == std::string::npos ? 0 : last + 1);
  // The device is named by what comes before the first dot, with the
  // spaces before that dot (or the end) ignored.
  base.resize(std::min(base.find('.'), base.size()));
  while (!base.empty() && base.back() == ' ') {
    base.pop_back();
  }
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$") {
    return base;
  }
  // COM0 to COM9 and LPT0 to LPT9, and with the superscript digits 1, 2
  // and 3 of the Windows code page.
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0)) {
    const auto digit = static_cast<unsigned char>(base[3]);
    if ((digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3) {
      return base;
    }
  }
  // The same superscripts in UTF-8, two bytes each.
  if (base.size() == 5 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
      static_cast<unsigned char>(base[3]) == 0xC2) {
    const auto digit = static_cast<unsigned char>(base[4]);
    if (digit == 0xB9 || digit == 0xB2 || digit == 0xB3) {
      return base;
    }
  }
  return {};
}

}  // namespace pending_output
