// DLLInit's and DLLKill's sequence, run in-process against the host
// stand-in with callbacks of the test's own.
#include "link/plugin_init.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "host_stand_in.h"
#include "link/host_services.h"
#include "link/map_colours.h"
#include "link/map_resources.h"
#include "service_names.h"
#include "stand_in_test_fixture.h"

namespace {

using host_abi::ServiceSlot;
using tolvern_host::HostStandIn;
using tolvern_test::ServiceNames;

void TOLVERN_CALL FakeRelease(std::uint32_t*) {}
void TOLVERN_CALL FakeCreate(std::uint32_t, std::uint32_t, std::uint32_t*) {}
std::int32_t TOLVERN_CALL FakeDraw(void*, Canvas*) { return 0; }
std::int32_t TOLVERN_CALL FakeClick(std::uint32_t, std::int32_t, std::int32_t, std::int32_t) { return 0; }
std::int32_t TOLVERN_CALL FakeNull() { return 0; }
std::int32_t TOLVERN_CALL FakeKey(std::int32_t) { return 0; }
// The tests compare only the addresses, so empty bodies are enough. The six signatures all differ,
// so two entries swapped by mistake would not compile.
constexpr PluginCallbacks kCallbacks{FakeRelease, FakeCreate, FakeDraw, FakeClick, FakeNull, FakeKey};

template <typename Fn>
std::uint32_t Word(Fn fn) {
  std::uint32_t w;
  // Takes the first four bytes of a function or data pointer, which is the whole address only
  // where pointers are 32 bits wide.
  std::memcpy(&w, &fn, sizeof w);
  return w;
}

// The callback word each PluginRecord word must hold after DLLInit.
std::array<std::uint32_t, 18> ExpectedCallbackWords() {
  // Words without a callback stay 0, and StoresExactlyTheSixCallbackWords reads 0 as "must be left
  // alone".
  std::array<std::uint32_t, 18> words{};
  words[2] = Word(kCallbacks.windowDataRelease);
  words[4] = Word(kCallbacks.windowDataCreate);
  words[7] = Word(kCallbacks.drawFrame);
  words[11] = Word(kCallbacks.mouseClick);
  words[14] = Word(kCallbacks.nullCallback);
  words[17] = Word(kCallbacks.keyPress);
  return words;
}

class PluginInit : public ::testing::Test {
 protected:
  void SetUp() override { LinkHostServices(host.table().data(), 7); }
  void TearDown() override {
    tolvern_host::ExpectCleanHost(host);
    LinkHostServices(nullptr, 0);
  }
  HostStandIn host;
};

TEST_F(PluginInit, CallsFontThenImageThenWindowClassAndReturnsOne) {
  EXPECT_EQ(InitialisePlugin(host.records().record(), host.records().info(), 0x1234ABCD, kCallbacks), 1);
  EXPECT_EQ(ServiceNames(host), (std::vector<std::string>{"HostLoadFont", "HostLoadImage", "HostRegisterWindowClass"}));
  const auto loadFont = host.calls().CallsTo(ServiceSlot::LoadFont);
  const auto loadImage = host.calls().CallsTo(ServiceSlot::LoadImage);
  const auto registerClass = host.calls().CallsTo(ServiceSlot::RegisterWindowClass);
  ASSERT_EQ(loadFont.size(), 1U);
  ASSERT_EQ(loadImage.size(), 1U);
  ASSERT_EQ(registerClass.size(), 1U);
  // The address is compared, not the text: the loader must be given the global buffer itself,
  // which ShutDownPlugin later passes to the free call.
  EXPECT_EQ(loadFont[0]->arguments.at(0).value, Word(&FontNameBuffer[0]));
  EXPECT_EQ(loadImage[0]->arguments.at(0).value, Word(&OverlayNameBuffer[0]));
  ASSERT_EQ(registerClass[0]->arguments.size(), 3U);
  EXPECT_EQ(registerClass[0]->arguments[0].value, 0x1234ABCDU);
  EXPECT_EQ(registerClass[0]->arguments[1].value, 0x77696E64U);
  EXPECT_EQ(registerClass[0]->arguments[2].value, 0x626D6170U);
  ASSERT_EQ(host.resources().fonts.loads.size(), 1U);
  EXPECT_EQ(host.resources().fonts.loads[0].name, "FTTINY7.RAW");
  ASSERT_EQ(host.resources().images.loads.size(), 1U);
  EXPECT_EQ(host.resources().images.loads[0].name, "BEZL_W_10.PBM");
  EXPECT_STREQ(FontNameBuffer, "FTTINY7.RAW");
  EXPECT_STREQ(OverlayNameBuffer, "BEZL_W_10.PBM");
  EXPECT_TRUE(host.faults().protocolErrors().empty());
}

TEST_F(PluginInit, SetsTheFourColours) {
  InitialisePlugin(host.records().record(), host.records().info(), 0, kCallbacks);
  EXPECT_EQ(SymbolColour, 0x00719780U);
  EXPECT_EQ(CrossColour, 0x00FF0000U);
  EXPECT_EQ(CoastColour, 0x00996600U);
  EXPECT_EQ(RiverColour, 0x00006699U);
}

TEST_F(PluginInit, StoresExactlyTheSixCallbackWords) {
  // Six words longer than the 18 that matter, so a store past word 17 shows up as well.
  std::array<std::uint32_t, 24> record{};
  for (std::size_t i = 0; i < record.size(); ++i) {
    record[i] = 0x5A000000U + static_cast<std::uint32_t>(i);
  }
  InitialisePlugin(record.data(), host.records().info(), 0, kCallbacks);
  const auto expected = ExpectedCallbackWords();
  for (std::size_t i = 0; i < record.size(); ++i) {
    SCOPED_TRACE(i);
    // The index is tested first because the expected array ends at 17. Word 7 must hold drawFrame,
    // word 8 must still be 0x5A000008, and word 20 must still be 0x5A000014.
    const bool callbackWord = i < expected.size() && expected[i] != 0;
    EXPECT_EQ(record[i], callbackWord ? expected[i] : 0x5A000000U + i);
  }
}

TEST_F(PluginInit, ReturnsOneWhenEveryHostCallFails) {
  // Both 0 and -1 are tried as failure results. The second round also initialises a plugin that
  // has already been initialised, and must return 1 again.
  for (const std::int32_t failure : {0, -1}) {
    host.overrides().SetInt(ServiceSlot::LoadFont, failure);
    host.overrides().SetInt(ServiceSlot::LoadImage, failure);
    host.overrides().SetInt(ServiceSlot::RegisterWindowClass, failure);
    EXPECT_EQ(InitialisePlugin(host.records().record(), host.records().info(), 0, kCallbacks), 1);
  }
}

TEST_F(PluginInit, NullRecordsAreLeftAloneAndTheHostStillCalled) {
  // Null pointers only skip the stores into the records. Loading and registering go ahead as
  // usual.
  EXPECT_EQ(InitialisePlugin(nullptr, nullptr, 5, kCallbacks), 1);
  EXPECT_EQ(ServiceNames(host), (std::vector<std::string>{"HostLoadFont", "HostLoadImage", "HostRegisterWindowClass"}));
}

// Slot 13 replaced by a service that looks at the record first, then
// forwards to the stand-in's own font loader.
std::uint32_t* watchedRecord = nullptr;
std::array<std::uint32_t, 18> recordAtFirstHostCall{};
host_abi::LoadFontFn standInLoadFont = nullptr;
// A service is a plain function pointer with no room for context, so the record to watch and the
// loader to forward to are passed in through globals. Both must be set before InitialisePlugin
// runs.
std::int32_t TOLVERN_CALL WatchingLoadFont(char* name) {
  std::memcpy(recordAtFirstHostCall.data(), watchedRecord, sizeof recordAtFirstHostCall);
  return standInLoadFont(name);
}

TEST_F(PluginInit, AllSixCallbacksAreInPlaceBeforeTheFirstHostCall) {
  std::vector<std::uint32_t> table(host_abi::kServiceSlotCount);
  std::memcpy(table.data(), host.table().data(), host_abi::kServiceTableBytes);
  const std::uint32_t fontSlot = static_cast<std::uint32_t>(ServiceSlot::LoadFont);
  // The original loader has to be read out before the next line overwrites its slot.
  std::memcpy(&standInLoadFont, &table[fontSlot], sizeof standInLoadFont);
  table[fontSlot] = Word(&WatchingLoadFont);
  // Replaces the link made in SetUp. LinkHostServices copies the table, so the slot must be
  // swapped before this call; a later change would not be seen.
  LinkHostServices(table.data(), 7);

  std::array<std::uint32_t, 18> record{};
  watchedRecord = record.data();
  InitialisePlugin(record.data(), host.records().info(), 0, kCallbacks);
  // The record started as zeros, so full equality also shows that the other twelve words were
  // untouched. Font loading is the first host call, which makes this snapshot the earliest the
  // host could take.
  EXPECT_EQ(recordAtFirstHostCall, ExpectedCallbackWords());
  EXPECT_EQ(host.resources().fonts.loads.size(), 1U);
}

TEST_F(PluginInit, ShutDownFreesImageThenFontWithTheLoadedBuffersAndReturnsFreeFontsResult) {
  InitialisePlugin(host.records().record(), host.records().info(), 0, kCallbacks);
  // Clears only the call log. The recorded loads stay in host.resources() and are compared with
  // the frees below.
  host.calls().Clear();
  host.overrides().SetInt(ServiceSlot::FreeFont, 4242);
  EXPECT_EQ(ShutDownPlugin(), 4242);
  EXPECT_EQ(ServiceNames(host), (std::vector<std::string>{"HostFreeImage", "HostFreeFont"}));
  ASSERT_EQ(host.resources().images.frees.size(), 1U);
  ASSERT_EQ(host.resources().fonts.frees.size(), 1U);
  EXPECT_EQ(host.resources().images.frees[0].buffer, host.resources().images.loads[0].buffer);
  EXPECT_EQ(host.resources().fonts.frees[0].buffer, host.resources().fonts.loads[0].buffer);
  // The names stay as they were.
  EXPECT_STREQ(FontNameBuffer, "FTTINY7.RAW");
  EXPECT_STREQ(OverlayNameBuffer, "BEZL_W_10.PBM");
}

}  // namespace
