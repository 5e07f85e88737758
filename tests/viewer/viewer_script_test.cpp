/*
 * Tests the viewer's scripts from text to playback. ParseScript turns lines into steps or reports
 * the first bad line, and ScriptPlayer hands the steps out through Due as the clock passed to it
 * moves on. Due takes seconds while waits are written in milliseconds, and it returns only the
 * steps to act on, not the waits.
 */
#include "viewer_script.h"

#include <gtest/gtest.h>

namespace tolvern_host::viewer {
namespace {

using Kind = ScriptStep::Kind;

TEST(ViewerScript, ReadsEveryKindOfStep) {
  std::vector<ScriptStep> steps;
  ASSERT_EQ(ParseScript("# open the map and zoom\n"
                        "wait 500\n"
                        "  key x   # the x key\n"
                        "key Keypad +\r\n"
                        "\n"
                        "click 185 40\n"
                        "quit\n",
                        steps),
            "");
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].kind, Kind::Wait);
  EXPECT_EQ(steps[0].milliseconds, 500);
  EXPECT_EQ(steps[0].line, 2);
  EXPECT_EQ(steps[1].kind, Kind::Key);
  // The indent, the spaces before the comment and the comment itself are gone; the next name has
  // also lost its carriage return.
  EXPECT_EQ(steps[1].keyName, "x");
  EXPECT_EQ(steps[2].keyName, "Keypad +");  // names may hold spaces
  EXPECT_EQ(steps[3].kind, Kind::Click);
  EXPECT_EQ(steps[3].x, 185);
  EXPECT_EQ(steps[3].y, 40);
  EXPECT_EQ(steps[3].line, 6);
  EXPECT_EQ(steps[4].kind, Kind::Quit);
}

TEST(ViewerScript, NamesTheFirstBadLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"wait\n", "line 1: wait needs milliseconds"},
      {"wait -5\n", "line 1: wait needs milliseconds"},
      {"wait 5s\n", "line 1: wait needs milliseconds"},
      {"key x\nkey\n", "line 2: key needs a key name"},
      {"click 185\n", "line 1: click needs two canvas coordinates"},
      {"click 185 40 7\n", "line 1: click needs two canvas coordinates"},
      {"click -1 40\n", "line 1: click needs two canvas coordinates"},
      {"quit now\n", "line 1: quit takes nothing after it"},
      {"\n\npress x\n", "line 3: unknown step \"press\""},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error = ParseScript(c.text, steps);
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
  }
  std::vector<ScriptStep> steps;
  // A file that cannot be opened has no line to name, so the message gives the path.
  EXPECT_EQ(LoadScript("/nonexistent/script.txt", steps), "cannot open script /nonexistent/script.txt");
}

TEST(ViewerScript, PlaysStepsWhenTheirTimeComes) {
  std::vector<ScriptStep> steps;
  ASSERT_EQ(ParseScript("key x\nwait 500\nclick 1 2\nkey d\nwait 0\nwait 250\nquit\n", steps), "");
  ScriptPlayer player(steps);
  // Steps before the first wait come at once; the wait counts from the
  // moment the player reaches it.
  std::vector<ScriptStep> due = player.Due(10.0);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].keyName, "x");
  // The 500 ms wait was reached at 10.0 and ends at 10.5.
  EXPECT_TRUE(player.Due(10.499).empty());
  due = player.Due(10.5);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].kind, Kind::Click);
  EXPECT_EQ(due[1].keyName, "d");
  EXPECT_TRUE(player.Due(10.6).empty());  // wait 0 passes, wait 250 starts at 10.5
  EXPECT_FALSE(player.finished());
  // The last wait ends at 10.5 + 0.25 = 10.75. Had it started at the 10.6 call, it would run to
  // 10.85 and nothing would be due yet.
  due = player.Due(10.76);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].kind, Kind::Quit);
  EXPECT_TRUE(player.finished());
  EXPECT_TRUE(player.Due(99.0).empty());
}

}  // namespace
}  // namespace tolvern_host::viewer
