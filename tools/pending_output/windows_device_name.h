// Names that Windows gives to devices in every folder: "NUL", "CON",
// "COM1", also with an extension ("aux.dat") or trailing spaces and dots.
// A file cannot take such a name there; writing to it reaches the device.
#pragma once

#include <string>

namespace pending_output {

// The device that the last part of `name` (after the last '/', '\\' or
// ':') names on Windows, in upper case ("AUX" for "dir\\aux.dat.txt");
// empty when it names none.
std::string WindowsDeviceName(const std::string& name);

}  // namespace pending_output
