#include <gtest/gtest.h>

#include "display_check.h"

using tolvern_host::viewer::NoDisplayMessage;

namespace {

TEST(DisplayCheck, ADriverThatDrawsNowhereMeansNoDisplay) {
  struct Case {
    const char* driver;
    const char* requested;  // SDL_VIDEODRIVER
    bool refused;
  };
  const Case cases[] = {
      {"x11", nullptr, false},
      {"wayland", nullptr, false},
      {"x11", "x11", false},
      // SDL's fallbacks when neither X nor Wayland can be reached.
      {"offscreen", nullptr, true},
      {"dummy", nullptr, true},
      {nullptr, nullptr, true},
      // Asked for by name, the user knows what they get.
      {"offscreen", "offscreen", false},
      {"offscreen", "x11", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver != nullptr ? c.driver : "(none)") + " / " +
                 (c.requested != nullptr ? c.requested : "(unset)"));
    const std::string message = NoDisplayMessage(c.driver, c.requested);
    EXPECT_EQ(!message.empty(), c.refused) << message;
    if (c.refused) {
      EXPECT_EQ(message.rfind("no display: ", 0), 0u) << message;
    }
  }
}

}  // namespace
