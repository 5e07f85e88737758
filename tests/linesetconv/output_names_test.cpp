// The names the output's file operations work out for themselves: the
// temporary file's name and its fit beside the final name, how a later run
// knows such a name, and the names Windows keeps for its devices (checked
// here on every platform; the Windows build refuses them as outputs).
#include <cctype>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "temporary_name.h"
#include "windows_device_name.h"

namespace {

using pending_output::FitsTemporaryPattern;
using pending_output::TemporaryPattern;
using pending_output::WindowsDeviceName;

struct PatternCase {
  const char* what;
  std::string finalName;
  std::size_t nameMax;
  std::size_t pathMax;
  std::string pattern;
};

struct DeviceCase {
  const char* name;
  const char* device;  // empty when the name is a file's
};

class Pattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, FitsWhereTheFinalNameFits) {
  const PatternCase& c = GetParam();
  const std::string pattern = TemporaryPattern(c.finalName, "/", c.nameMax, c.pathMax);
  EXPECT_EQ(pattern, c.pattern);
  const std::string last = pattern.substr(pattern.find_last_of('/') + 1);
  const std::string finalLast = c.finalName.substr(c.finalName.find_last_of('/') + 1);
  if (finalLast.size() <= c.nameMax && c.finalName.size() < c.pathMax && finalLast.size() >= 15) {
    EXPECT_LE(last.size(), c.nameMax);
    EXPECT_LT(pattern.size(), c.pathMax);
  }
}

std::string PatternCaseName(const ::testing::TestParamInfo<PatternCase>& info) {
  std::string name = info.param.what;
  for (char& c : name) {
    c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

std::string DeviceCaseName(const ::testing::TestParamInfo<DeviceCase>& info) {
  return "case" + std::to_string(info.index);
}

const std::string k250(250, 'n');
const std::string k240(240, 'n');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    OutputNames, Pattern,
    ::testing::Values(
        // Room for the whole suffix: the final name as it is.
        PatternCase{"short name", "in.dat.txt", 255, 4096, "in.dat.txt.partial-XXXXXX"},
        PatternCase{"in a folder", "a/b/in.dat.txt", 255, 4096, "a/b/in.dat.txt.partial-XXXXXX"},
        PatternCase{"240 characters", k240, 255, 4096, k240 + ".partial-XXXXXX"},
        // The last part would pass the file system's limit: cut to fit.
        PatternCase{"250 characters", k250, 255, 4096, k240 + ".partial-XXXXXX"},
        PatternCase{"250 in a folder", "dir/" + k250, 255, 4096, "dir/" + k240 + ".partial-XXXXXX"},
        PatternCase{"a smaller limit", std::string(140, 'n'), 143, 4096, std::string(128, 'n') + ".partial-XXXXXX"},
        // The whole name would pass the path limit: the last part gives way.
        PatternCase{"long path", "dir/" + std::string(30, 'n'), 255, 40, "dir/" + std::string(20, 'n') + ".partial-XXXXXX"},
        // A UTF-8 character is never cut in two: "é" is two bytes.
        PatternCase{"cut before a character", std::string(239, 'n') + "\xC3\xA9" + "nnnnnnnnn", 255, 4096,
                    std::string(239, 'n') + ".partial-XXXXXX"}),
    PatternCaseName);
// clang-format on

TEST(OutputNames, LaterRunsKnowOnlyNamesOfThePattern) {
  const std::string pattern = TemporaryPattern("out/in.dat.txt", "/", 255, 4096);
  EXPECT_TRUE(FitsTemporaryPattern(pattern, "in.dat.txt.partial-Ab12Cd", "/"));
  EXPECT_TRUE(FitsTemporaryPattern(pattern, "in.dat.txt.partial-zzzzzz", "/"));
  for (const char* other : {"in.dat.txt", "in.dat.txt.backup", "in.dat.txt.partial-Ab12C", "in.dat.txt.partial-Ab12Cde",
                            "in.dat.txt.partial-Ab_2Cd", "in.dat.txt.partial-Ab12C.", "xn.dat.txt.partial-Ab12Cd",
                            "in.dat.txtXpartial-Ab12Cd", "out/in.dat.txt.partial-Ab12Cd"}) {
    EXPECT_FALSE(FitsTemporaryPattern(pattern, other, "/")) << other;
  }
}

class DeviceName : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceName, IsKnown) { EXPECT_EQ(WindowsDeviceName(GetParam().name), GetParam().device); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    OutputNames, DeviceName,
    ::testing::Values(
        DeviceCase{"NUL", "NUL"},               // each device by itself
        DeviceCase{"CON", "CON"},
        DeviceCase{"prn", "PRN"},               // in any case
        DeviceCase{"Aux", "AUX"},
        DeviceCase{"COM1", "COM1"},
        DeviceCase{"com9", "COM9"},
        DeviceCase{"LPT0", "LPT0"},
        DeviceCase{"CONIN$", "CONIN$"},
        DeviceCase{"conout$", "CONOUT$"},
        DeviceCase{"aux.dat", "AUX"},           // with an extension, or several
        DeviceCase{"nul.dat.txt", "NUL"},
        DeviceCase{"CON .txt", "CON"},          // spaces before the dot
        DeviceCase{"NUL.", "NUL"},              // a trailing dot
        DeviceCase{"data\\COM1.txt", "COM1"},   // in any folder
        DeviceCase{"data/nul", "NUL"},
        DeviceCase{"C:con", "CON"},
        DeviceCase{"COM\xB9", "COM\xB9"},       // superscript one, code page and UTF-8
        DeviceCase{"LPT\xC2\xB2.txt", "LPT\xC2\xB2"},
        DeviceCase{"NULL", ""},                 // longer names are files
        DeviceCase{"COM10", ""},
        DeviceCase{"COM", ""},
        DeviceCase{"auxiliary.dat", ""},
        DeviceCase{"xaux.dat", ""},
        DeviceCase{"nul/in.dat.txt", ""},       // a folder of that name is no device
        DeviceCase{"in.dat.nul", ""},
        DeviceCase{"", ""}),
    DeviceCaseName);
// clang-format on

}  // namespace
