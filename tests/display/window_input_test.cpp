// Opening and closing the map window by keys and clicks, the zoom band,
// and the per-window data block.
#include <gtest/gtest.h>

#include <cstring>

#include "display/map_window.h"
#include "display_fixture.h"
#include "link/host_services.h"

namespace {

using host_abi::ServiceSlot;

// Key presses, clicks and the window data calls are made directly on a map from MakeDisplay, and
// the tests then look at the return value, the host services called and the map's own fields. The
// call log is cleared before a step whose calls are to be seen alone. Keys first ask whether the
// host is active, while clicks act without asking. In the map, open tells whether there is a
// window, and the window field only holds the last reference stored. A zoom changes rangeFactor
// and raises both rebuild flags, without calling the host.
constexpr std::uint32_t kWind = 0x77696E64;
// Window data is made only for kWind followed by kBmap, in that order; kBmap is also the first
// argument when the window is created.
constexpr std::uint32_t kBmap = 0x626D6170;

using WindowInput = DisplayTest;

TEST_F(WindowInput, XOpensOnceWithTheFixedArgumentsAndReturnsTheWindow) {
  MapDisplay& map = MakeDisplay();
  const std::int32_t opened = HandleKeyPress(map, 88);
  // Making the window, the host hands the plug-in its data block, which
  // asks for the host's data word.
  EXPECT_EQ(ServiceNames(), (std::vector<std::string>{"HostIsActive", "HostCreateWindow", "HostGetWindowData"}));
  const auto create = host.calls().CallsTo(ServiceSlot::CreateWindow);
  ASSERT_EQ(create.size(), 1U);
  std::vector<std::uint32_t> arguments;
  for (const auto& argument : create[0]->arguments) {
    arguments.push_back(argument.value);
  }
  EXPECT_EQ(arguments, (std::vector<std::uint32_t>{kBmap, 20, 150, 200, 200, 25}));
  ASSERT_EQ(host.windows().all().size(), 1U);
  EXPECT_EQ(static_cast<std::uint32_t>(opened), host.windows().all()[0].reference);
  EXPECT_EQ(map.window.open, 1);
  EXPECT_EQ(map.window.window, host.windows().all()[0].reference);

  // A second "X" asks only whether the host is active and returns that.
  host.calls().Clear();
  // An unusual answer shows that the host's own value is passed on, not a fixed 1.
  host.SetIsActiveResult(5);
  EXPECT_EQ(HandleKeyPress(map, 88), 5);
  EXPECT_EQ(ServiceNames(), (std::vector<std::string>{"HostIsActive"}));
}

TEST_F(WindowInput, DClosesTheStoredWindowAndReturnsTheDestroyResult) {
  MapDisplay& map = MakeDisplay();
  host.SetIsActiveResult(3);
  EXPECT_EQ(HandleKeyPress(map, 68), 3) << "D while closed changes nothing";
  EXPECT_EQ(ServiceNames(), (std::vector<std::string>{"HostIsActive"}));

  HandleKeyPress(map, 88);
  const std::uint32_t stored = map.window.window;
  host.calls().Clear();
  // 77 differs from the active answer 3, so the result can only come from the destroy call.
  host.overrides().SetInt(ServiceSlot::DestroyWindow, 77);
  EXPECT_EQ(HandleKeyPress(map, 68), 77);
  EXPECT_EQ(ServiceNames(), (std::vector<std::string>{"HostIsActive", "HostDestroyWindow"}));
  EXPECT_EQ(host.calls().CallsTo(ServiceSlot::DestroyWindow)[0]->arguments.at(0).value, stored);
  EXPECT_EQ(map.window.open, 0);
  // Since the old reference stays, a value other than 0 here does not mean that a window is open.
  EXPECT_EQ(map.window.window, stored) << "kept after closing";
}

TEST_F(WindowInput, KeysAreIgnoredWhileTheHostIsInactive) {
  MapDisplay& map = MakeDisplay();
  host.SetIsActiveResult(0);
  EXPECT_EQ(HandleKeyPress(map, 88), 0);
  EXPECT_EQ(ServiceNames(), (std::vector<std::string>{"HostIsActive"}));
  EXPECT_EQ(map.window.open, 0);
  host.SetIsActiveResult(1);
  HandleKeyPress(map, 88);
  // The window was opened while the host was active, so this D is refused for a window that is
  // really there.
  host.SetIsActiveResult(0);
  EXPECT_EQ(HandleKeyPress(map, 68), 0);
  EXPECT_EQ(map.window.open, 1);
}

TEST_F(WindowInput, OnlyUpperCaseXAndDCount) {
  MapDisplay& map = MakeDisplay();
  // The lower-case x and d, zero, X with its sign reversed and the key after X.
  for (const std::int32_t key : {120, 100, 0, -88, 89}) {
    SCOPED_TRACE(key);
    host.calls().Clear();
    EXPECT_EQ(HandleKeyPress(map, key), 1);
    EXPECT_EQ(ServiceNames(), (std::vector<std::string>{"HostIsActive"}));
    EXPECT_EQ(map.window.open, 0);
  }
  // The loop ran with the window closed, where a lower-case d taken for D would change nothing, so
  // it is tried again with the window open.
  HandleKeyPress(map, 88);
  host.calls().Clear();
  EXPECT_EQ(HandleKeyPress(map, 100), 1);
  EXPECT_EQ(map.window.open, 1);
}

// What a click does at (x, y): close, zoom or nothing.
enum class ClickEffect { None, Close, Zoom };
// The coordinates are signed, so a click above or left of the window stays negative and does not
// turn into a huge value.
struct ClickCase {
  std::int32_t x, y;
  ClickEffect effect;
};

// Right of x 180, rows up to 36 close, rows 37 to 48 zoom and the rest do nothing. The close test
// has to come first: a click at (181, 31) meets both conditions and must close.
TEST_F(WindowInput, ClickAreasAtTheirBoundaries) {
  const ClickCase cases[] = {
      {180, 20, ClickEffect::None},    // x 180 is not right of the edge
      {180, 40, ClickEffect::None},    //
      {180, 36, ClickEffect::None},    //
      {181, 36, ClickEffect::Close},   // last close row
      {181, 31, ClickEffect::Close},   // zoom band rows above 37 close first
      {181, 0, ClickEffect::Close},    // above the box's top edge still closes
      {181, -5, ClickEffect::Close},   // signed comparison
      {5000, 10, ClickEffect::Close},  // no right bound
      {181, 37, ClickEffect::Zoom},    // first zoom row
      {181, 48, ClickEffect::Zoom},    // last zoom row
      {181, 49, ClickEffect::None},    // below the band
      {-181, 40, ClickEffect::None},   //
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << ", " << c.y);
    // A new display for each case puts rangeFactor back to 5.0, so one zoom gives exactly 2.5.
    MapDisplay& map = MakeDisplay();
    map.window.open = 1;
    // Both flags are raised at load, so without clearing them a request made by the click could
    // not be told from the first one.
    map.state.coastRebuild = 0;
    map.state.riverRebuild = 0;
    host.calls().Clear();
    EXPECT_EQ(HandleMouseClick(map, 0x00C0FFEE, c.x, c.y), 0);
    switch (c.effect) {
      case ClickEffect::Close:
        EXPECT_EQ(ServiceNames(), (std::vector<std::string>{"HostDestroyWindow"}));
        // The window destroyed is the one named in the click; the map's stored reference is still
        // 0 here, as no key opened a window.
        EXPECT_EQ(host.calls().CallsTo(ServiceSlot::DestroyWindow)[0]->arguments.at(0).value, 0x00C0FFEEU);
        EXPECT_EQ(map.window.open, 0);
        EXPECT_EQ(map.state.rangeFactor, 5.0);
        break;
      case ClickEffect::Zoom:
        EXPECT_TRUE(ServiceNames().empty());
        EXPECT_EQ(map.window.open, 1);
        EXPECT_EQ(map.state.rangeFactor, 2.5);
        EXPECT_EQ(map.state.coastRebuild, 1);
        EXPECT_EQ(map.state.riverRebuild, 1);
        break;
      case ClickEffect::None:
        EXPECT_TRUE(ServiceNames().empty());
        EXPECT_EQ(map.window.open, 1);
        EXPECT_EQ(map.state.rangeFactor, 5.0);
        EXPECT_EQ(map.state.coastRebuild, 0);
        break;
    }
  }
}

TEST_F(WindowInput, CloseClickWhileClosedStillDestroysTheClicksWindow) {
  MapDisplay& map = MakeDisplay();
  // Unlike D, a close click does not look at the open flag first and passes on whatever reference
  // it was given.
  HandleMouseClick(map, 42, 190, 20);
  EXPECT_EQ(ServiceNames(), (std::vector<std::string>{"HostDestroyWindow"}));
  EXPECT_EQ(host.calls().CallsTo(ServiceSlot::DestroyWindow)[0]->arguments.at(0).value, 42U);
  EXPECT_EQ(map.window.open, 0);
}

TEST_F(WindowInput, AfterACloseClickXOpensANewWindowThatReplacesTheStoredOne) {
  MapDisplay& map = MakeDisplay();
  HandleKeyPress(map, 88);
  const std::uint32_t first = map.window.window;
  // The click clears the open flag, without which the next X would only ask whether the host is
  // active.
  HandleMouseClick(map, first, 190, 20);
  HandleKeyPress(map, 88);
  // The host's list keeps the destroyed window too, so the new one is its second entry.
  ASSERT_EQ(host.windows().all().size(), 2U);
  EXPECT_NE(map.window.window, first);
  EXPECT_EQ(map.window.window, host.windows().all()[1].reference);
  EXPECT_EQ(map.window.open, 1);
}

TEST_F(WindowInput, ZoomCyclesDownToTheFloorAndBackToTheWidest) {
  MapDisplay& map = MakeDisplay();
  EXPECT_EQ(map.state.rangeFactor, 5.0);
  EXPECT_EQ(map.state.minRange, 0.15625);
  // Each click halves the factor until it equals minRange, 5.0 / 32 = 0.15625; the next returns to
  // 5.0 instead of going to 0.078125. Halving is exact in binary, so the doubles can be compared
  // for equality.
  const double cycle[] = {2.5, 1.25, 0.625, 0.3125, 0.15625, 5.0, 2.5};
  for (const double expected : cycle) {
    map.state.coastRebuild = 0;
    map.state.riverRebuild = 0;
    // Any value other than the starting 0.0 would show a zoom that resets the progress.
    map.state.coastProgress = 1.0;
    HandleMouseClick(map, 1, 185, 40);
    EXPECT_EQ(map.state.rangeFactor, expected);
    EXPECT_EQ(map.state.coastRebuild, 1);
    EXPECT_EQ(map.state.riverRebuild, 1);
    EXPECT_EQ(map.state.coastProgress, 1.0) << "a rebuild under way goes on";
    EXPECT_EQ(map.state.minRange, 0.15625);
  }
}

TEST_F(WindowInput, LoadTimeState) {
  MapDisplay& map = MakeDisplay();
  EXPECT_EQ(map.state.rangeFactor, 5.0);
  EXPECT_EQ(map.state.minRange, 0.15625);
  EXPECT_EQ(map.state.coastRebuild, 1);
  EXPECT_EQ(map.state.riverRebuild, 1);
  EXPECT_EQ(map.state.coastProgress, 0.0);
  EXPECT_EQ(map.state.riverProgress, 0.0);
  // These two are the bounds the click cases probe: close needs x above 180 and y below 37.
  EXPECT_EQ(map.state.closeBoxLeft, 180);
  EXPECT_EQ(map.state.closeBoxBottom, 37);
  EXPECT_EQ(map.state.scanTimer, 0.0F);
  EXPECT_EQ(map.state.redrawThreshold, 30) << "coast file missing";
  EXPECT_EQ(map.window.open, 0);
  EXPECT_EQ(map.window.window, 0U);
  EXPECT_EQ(map.traffic.count, 0);
  EXPECT_TRUE(ServiceNames().empty()) << "nothing at load calls the host";
}

TEST_F(WindowInput, RedrawThresholdComesFromTheCoastFileOnly) {
  // The third number of each first line differs, 60 for the coast and 90 for the rivers, so a
  // threshold taken from the wrong file shows.
  MapDisplay& map = MakeDisplay("1000 4 60\n", "10 2 90\n");
  EXPECT_EQ(map.state.redrawThreshold, 60);
}

// The block address the host's data word holds.
void* BlockIn(const std::uint32_t* word) {
  // The copy reads as many bytes as a pointer has out of a four-byte word, so this holds only
  // where pointers are 32 bits wide.
  void* block;
  std::memcpy(&block, word, sizeof block);
  return block;
}

TEST_F(WindowInput, WindowDataBlockIsMadeZeroedAndFreed) {
  // There are two steps to the block: this word receives the address of the host's data word, and
  // that word receives the address of the block. Starting from all ones shows whether it was
  // written.
  std::uint32_t slotWord = 0xFFFFFFFFU;
  CreateWindowData(kWind, kBmap, &slotWord);
  ASSERT_EQ(ServiceNames(), (std::vector<std::string>{"HostGetWindowData"}));
  EXPECT_EQ(host.calls().CallsTo(ServiceSlot::GetWindowData)[0]->arguments.at(0).value, 7U) << "the reference number";
  std::uint32_t* dataWord = nullptr;
  std::memcpy(&dataWord, &slotWord, sizeof dataWord);
  ASSERT_NE(dataWord, nullptr);
  auto* block = static_cast<unsigned char*>(BlockIn(dataWord));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0] | block[1] | block[2] | block[3], 0);
  host.calls().Clear();
  ReleaseWindowData(dataWord);  // freed with the matching call (the sanitizer checks)
  EXPECT_TRUE(ServiceNames().empty());
  EXPECT_EQ(BlockIn(dataWord), block) << "the word itself is not cleared";
  // The word still holds the address of the freed block, and another release would free it again;
  // a word of 0 is skipped.
  std::memset(dataWord, 0, 4);
}

TEST_F(WindowInput, OtherCodesGetNoWindowData) {
  // The right codes in reverse, each code with a zero, and one code twice: both must match in
  // their places, or neither the slot word nor the host is touched.
  const std::uint32_t codes[][2] = {{kBmap, kWind}, {kWind, 0}, {0, kBmap}, {kWind, kWind}};
  for (const auto& code : codes) {
    std::uint32_t slotWord = 0x12345678;
    CreateWindowData(code[0], code[1], &slotWord);
    EXPECT_EQ(slotWord, 0x12345678U);
  }
  EXPECT_TRUE(ServiceNames().empty());
}

TEST_F(WindowInput, NullAddressesAreNotWrittenThrough) {
  // No data word from the host: the slot word learns so, no block is made.
  host.table().Empty(ServiceSlot::GetWindowData);
  // The table is linked again after the change so that the plug-in works with the emptied slot.
  LinkHostServices(host.table().data(), 7);
  std::uint32_t slotWord = 0xFFFFFFFFU;
  CreateWindowData(kWind, kBmap, &slotWord);
  EXPECT_EQ(slotWord, 0U);
  // With neither a data word nor a slot word there is nowhere to write, and the call must simply
  // return.
  CreateWindowData(kWind, kBmap, nullptr);

  // A null third argument: the host's word still gets its block.
  host.table().Restore(ServiceSlot::GetWindowData);
  LinkHostServices(host.table().data(), 7);
  host.calls().Clear();
  CreateWindowData(kWind, kBmap, nullptr);
  const auto calls = host.calls().CallsTo(ServiceSlot::GetWindowData);
  ASSERT_EQ(calls.size(), 1U);
  ASSERT_TRUE(calls[0]->hasResult);
  std::uint32_t* dataWord = nullptr;
  // With no slot word to read, the data word's address is taken from the result recorded for the
  // host call.
  const std::uint32_t address = calls[0]->result.value;
  std::memcpy(&dataWord, &address, sizeof dataWord);
  ASSERT_NE(dataWord, nullptr);
  EXPECT_NE(BlockIn(dataWord), nullptr);
  ReleaseWindowData(dataWord);
  std::memset(dataWord, 0, 4);

  // Release of a word holding 0, and of a null address: nothing.
  std::uint32_t emptyWord = 0;
  ReleaseWindowData(&emptyWord);
  ReleaseWindowData(nullptr);
  EXPECT_EQ(emptyWord, 0U);
}

}  // namespace
