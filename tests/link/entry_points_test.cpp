// The five entry points of the built library, called as the host calls
// them, with the stand-in's records and service table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "service_names.h"

namespace {

using host_abi::ServiceSlot;
using tolvern_host::HostRecords;
using tolvern_host::HostStandIn;
using tolvern_test::ServiceNames;

using EntryPoints = tolvern_test::PluginLibraryTest;

// The version is read in three states: freshly loaded, linked and initialised. It must therefore
// not depend on the service table or on anything Init sets up.
TEST_F(EntryPoints, SdkVersionIs200BeforeAndAfterLinking) {
  EXPECT_EQ(module.GetSdkVersion(), 200);
  Link();
  EXPECT_EQ(module.GetSdkVersion(), 200);
  Init();
  EXPECT_EQ(module.GetSdkVersion(), 200);
}

TEST_F(EntryPoints, ReferenceNumberIsZeroUntilLinkedThenTheGivenNumber) {
  EXPECT_EQ(module.GetReferenceNumber(), 0);
  // InitPrivate hands back the number it was given, so the return value and the later getter are
  // checked against the same 7.
  EXPECT_EQ(module.InitPrivate(host.table().data(), 7), 7);
  EXPECT_EQ(module.GetReferenceNumber(), 7);
  // A second link replaces the number; a fresh load starts from 0 again.
  EXPECT_EQ(module.InitPrivate(host.table().data(), -3), -3);
  // The negative number shows that the value is kept as signed and that no sign or range check
  // turns it away.
  EXPECT_EQ(module.GetReferenceNumber(), -3);
  module.Unload();
  LoadPlugin();
  EXPECT_EQ(module.GetReferenceNumber(), 0);
}

// The whole block is filled with a known pattern, and the expected fields are laid over a copy of
// that pattern. Comparing every byte then catches a missing field as well as zero padding behind a
// text or a write between two fields.
TEST_F(EntryPoints, InitWritesTheDescriptionFieldsAndNoOtherByte) {
  Link();
  unsigned char* info = host.records().info();
  std::vector<unsigned char> expected(HostRecords::kInfoBytes);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Bit 7 is forced on, so the bytes run from 0x80 to 0xFF: i = 0 gives 0x83 and i = 1 gives
    // 0x8A. A zero found later must have been written by Init.
    expected[i] = static_cast<unsigned char>(0x80U | (i * 7U + 3U));  // never 0
  }
  std::memcpy(info, expected.data(), expected.size());

  EXPECT_EQ(module.Init(host.records().record(), info, 0), 1);

  // Copies the text and its terminator only. The title has 15 characters, so bytes 0 to 15 are
  // expected to change, while 16 to 127 must still hold the pattern.
  const auto put = [&](std::size_t offset, const char* text) {
    std::memcpy(expected.data() + offset, text, std::strlen(text) + 1);
  };
  put(0, "TOLVERN-011 DLL");
  put(128, "Ombrel Inc.");
  put(256, "Anwe Tolbrisk");
  put(384, "10/23/03 -0.1.0");
  // The contact text is taken from what Init wrote and checked only for its form: not empty, short
  // enough to end before offset 640, and with an '@' in it. It then goes into the expected block
  // so that the bytes behind it are still compared.
  const std::string contact(reinterpret_cast<const char*>(info + 512));
  ASSERT_FALSE(contact.empty());
  ASSERT_LT(contact.size(), 128U);
  EXPECT_NE(contact.find('@'), std::string::npos);
  put(512, contact.c_str());
  const std::int32_t hundred = 100;
  // Copied as a 32-bit integer, so all four bytes at 640 to 643 are expected to change, the zero
  // ones included.
  std::memcpy(expected.data() + 640, &hundred, sizeof hundred);

  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(info[i], expected[i]) << "byte " << i;
  }
  EXPECT_EQ(host.records().InfoText(0), "TOLVERN-011 DLL");
  EXPECT_EQ(info[15], 0);
  EXPECT_EQ(host.records().InfoValue(), 100);
}

TEST_F(EntryPoints, InitStoresSixCallbackWordsAndLeavesTheOthers) {
  Link();
  std::uint32_t* record = host.records().record();
  for (std::size_t i = 0; i < HostRecords::kRecordWords; ++i) {
    // Each word gets its own marker, so a word that was overwritten, or moved from another index,
    // no longer matches.
    record[i] = 0xA5000000U + static_cast<std::uint32_t>(i);
  }
  module.Init(record, host.records().info(), 0);
  const std::array<std::size_t, 6> callbackWords{2, 4, 7, 11, 14, 17};
  std::vector<std::uint32_t> stored;
  for (std::size_t i = 0; i < HostRecords::kRecordWords; ++i) {
    SCOPED_TRACE(i);
    const bool isCallback = std::find(callbackWords.begin(), callbackWords.end(), i) != callbackWords.end();
    if (isCallback) {
      EXPECT_NE(record[i], 0xA5000000U + i);
      EXPECT_NE(record[i], 0U);
      stored.push_back(record[i]);
    } else {
      EXPECT_EQ(record[i], 0xA5000000U + i);
    }
  }
  std::sort(stored.begin(), stored.end());
  // std::unique only drops equal neighbours, which is why the words are sorted first. It returns
  // the end iterator just when no two are equal.
  EXPECT_EQ(std::unique(stored.begin(), stored.end()), stored.end()) << "six distinct callbacks";
}

// The callbacks are not exported, so their addresses cannot be compared with a name. Each one is
// recognised by the host calls it makes and the result it returns.
TEST_F(EntryPoints, EachCallbackWordHoldsItsCallback) {
  Link();
  Init();
  // Init's own host calls are dropped from the log here, and the log is cleared again between the
  // steps, so that each list of names belongs to one callback.
  host.calls().Clear();
  // Word 14: returns 0 and calls nothing.
  EXPECT_EQ(host.CallNullCallback(), 0);
  EXPECT_TRUE(ServiceNames(host).empty());
  // Word 17: a key press asks whether the host is active, "X" opens; the
  // host makes the window and has word 4 give it its data block.
  const auto opened = host.CallKeyPress(88);
  ASSERT_EQ(host.windows().all().size(), 1U);
  // The key press returns the new window's reference, which the host keeps unsigned, hence the
  // cast.
  EXPECT_EQ(opened, static_cast<std::int32_t>(host.windows().all()[0].reference));
  EXPECT_EQ(ServiceNames(host), (std::vector<std::string>{"HostIsActive", "HostCreateWindow", "HostGetWindowData"}));
  // Word 11: a click in the close area destroys the click's window, and
  // the host has word 2 free its data block.
  host.calls().Clear();
  const std::uint32_t window = host.windows().all()[0].reference;
  EXPECT_EQ(host.CallMouseClick(window, 190, 20), 0);
  ASSERT_EQ(ServiceNames(host), (std::vector<std::string>{"HostDestroyWindow"}));
  EXPECT_EQ(host.calls().CallsTo(ServiceSlot::DestroyWindow)[0]->arguments.at(0).value, window);
  EXPECT_FALSE(host.windows().anyOpen());
  // Word 7: a frame starts with the own vehicle and ends with the present.
  host.calls().Clear();
  tolvern_host::HostCanvas canvas;
  // 31 is just a recognisable value: the frame callback must pass on the result of the present
  // call.
  host.SetPresentResult(31);
  EXPECT_EQ(host.CallDrawFrame(canvas), 31);
  const auto frame = ServiceNames(host);
  ASSERT_GE(frame.size(), 2U);
  EXPECT_EQ(frame.front(), "HostGetOwnVehicle");
  EXPECT_EQ(frame.back(), "HostPresentCanvas");
  // Words 4 and 2: a block is made for the host's data word and freed.
  host.calls().Clear();
  std::uint32_t slotWord = 0;
  // These are the same two words that Init passes to HostRegisterWindowClass.
  ASSERT_TRUE(host.CallWindowDataCreate(0x77696E64, 0x626D6170, &slotWord));
  EXPECT_EQ(ServiceNames(host), (std::vector<std::string>{"HostGetWindowData"}));
  ASSERT_NE(slotWord, 0U);
  std::uint32_t* dataWord = nullptr;
  // The 32-bit word holds a pointer to the host's data word. The copy reads sizeof dataWord bytes
  // out of it, so this relies on 4-byte pointers.
  std::memcpy(&dataWord, &slotWord, sizeof dataWord);
  EXPECT_NE(*dataWord, 0U);
  host.calls().Clear();
  EXPECT_TRUE(host.CallWindowDataRelease(dataWord));
  EXPECT_TRUE(ServiceNames(host).empty());
  EXPECT_TRUE(host.faults().trappedSlots().empty());
}

TEST_F(EntryPoints, InitLoadsFontThenImageThenRegistersTheClass) {
  Link();
  host.calls().Clear();
  EXPECT_EQ(host.CallInit(entry().init, 0xBEEF), 1);
  EXPECT_EQ(ServiceNames(host), (std::vector<std::string>{"HostLoadFont", "HostLoadImage", "HostRegisterWindowClass"}));
  EXPECT_TRUE(host.windows().classRegistered());
  // 0xBEEF went in as Init's third argument and must reach the host unchanged as the registered
  // value.
  EXPECT_EQ(host.windows().registeredValue(), 0xBEEFU);
  EXPECT_EQ(host.windows().registeredClassCode(), 0x626D6170U);
  const auto registerClass = host.calls().CallsTo(ServiceSlot::RegisterWindowClass);
  ASSERT_EQ(registerClass.size(), 1U);
  EXPECT_EQ(registerClass[0]->arguments.at(1).value, 0x77696E64U);
  EXPECT_EQ(registerClass[0]->arguments.at(2).value, 0x626D6170U);
  ASSERT_EQ(host.resources().fonts.loads.size(), 1U);
  ASSERT_EQ(host.resources().images.loads.size(), 1U);
  EXPECT_EQ(host.resources().fonts.loads[0].name, "FTTINY7.RAW");
  EXPECT_EQ(host.resources().images.loads[0].name, "BEZL_W_10.PBM");
  EXPECT_TRUE(host.faults().protocolErrors().empty());
}

TEST_F(EntryPoints, InitReturnsOneWhenEveryHostCallFails) {
  host.overrides().SetInt(ServiceSlot::LoadFont, 0);
  host.overrides().SetInt(ServiceSlot::LoadImage, 0);
  host.overrides().SetInt(ServiceSlot::RegisterWindowClass, -1);
  Link();
  EXPECT_EQ(module.Init(host.records().record(), host.records().info(), 0), 1);
}

TEST_F(EntryPoints, KillFreesImageThenFontWithTheLoadedBuffersAndReturnsFreeFontsResult) {
  Link();
  Init();
  host.calls().Clear();
  // Set after Init, so that only the free call is affected. Getting 4242 from Kill shows that the
  // result comes from HostFreeFont, the last call, and not from HostFreeImage.
  host.overrides().SetInt(ServiceSlot::FreeFont, 4242);
  EXPECT_EQ(host.CallKill(entry().kill), 4242);
  EXPECT_EQ(ServiceNames(host), (std::vector<std::string>{"HostFreeImage", "HostFreeFont"}));
  ASSERT_EQ(host.resources().images.frees.size(), 1U);
  ASSERT_EQ(host.resources().fonts.frees.size(), 1U);
  // Equal names could also come from a second copy of the text. Comparing buffers shows that the
  // free call got the same one as the load.
  EXPECT_EQ(host.resources().images.frees[0].buffer, host.resources().images.loads[0].buffer);
  EXPECT_EQ(host.resources().fonts.frees[0].buffer, host.resources().fonts.loads[0].buffer);
  EXPECT_EQ(host.resources().fonts.frees[0].name, "FTTINY7.RAW");
  EXPECT_EQ(host.resources().images.frees[0].name, "BEZL_W_10.PBM");
}

TEST_F(EntryPoints, InitAndKillWithNullRecordsWriteNothingThroughNull) {
  Link();
  // With neither record given, the callbacks and the description are skipped, but the result is
  // still 1 and the three host calls below still happen.
  EXPECT_EQ(module.Init(nullptr, nullptr, 0), 1);
  EXPECT_EQ(ServiceNames(host), (std::vector<std::string>{"HostLoadFont", "HostLoadImage", "HostRegisterWindowClass"}));
}

TEST_F(EntryPoints, BeforeLinkingNothingIsCalledAndNothingCrashes) {
  // DLLInit and DLLKill, and every callback, with the table still empty.
  EXPECT_EQ(module.Init(host.records().record(), host.records().info(), 0), 1);
  EXPECT_EQ(host.records().InfoText(0), "TOLVERN-011 DLL");
  EXPECT_EQ(host.CallNullCallback(), 0);
  // Empty slots yield 0, so the host neither counts as active nor gives a window reference, and
  // the same key that opens a window once linked returns 0 here.
  EXPECT_EQ(host.CallKeyPress(88), 0);
  EXPECT_EQ(host.CallMouseClick(1, 190, 20), 0);
  EXPECT_EQ(host.CallMouseClick(1, 190, 40), 0);
  tolvern_host::HostCanvas canvas;
  EXPECT_EQ(host.CallDrawFrame(canvas), 0);
  EXPECT_TRUE(canvas.guardsIntact());
  // Starts with all bits set, so the 0 expected below must have been written by the callback.
  std::uint32_t slotWord = 0xFFFFFFFF;
  host.CallWindowDataCreate(0x77696E64, 0x626D6170, &slotWord);
  EXPECT_EQ(slotWord, 0U) << "no window data word from an empty slot";
  // A data word of 0 means that no block was made. Release has to accept it.
  std::uint32_t emptyWord = 0;
  host.CallWindowDataRelease(&emptyWord);
  EXPECT_EQ(module.Kill(), 0);
  // The log is not cleared in this test, so the count covers every step above.
  EXPECT_EQ(host.calls().ServiceCallCount(), 0U);
  EXPECT_TRUE(host.faults().trappedSlots().empty());
}

TEST_F(EntryPoints, KillWithoutInitFreesNothing) {
  Link();
  // If Kill called HostFreeFont with nothing loaded, it would return 4242 instead of 0.
  host.overrides().SetInt(ServiceSlot::FreeFont, 4242);
  EXPECT_EQ(module.Kill(), 0);
  EXPECT_TRUE(ServiceNames(host).empty());
  EXPECT_TRUE(host.faults().protocolErrors().empty());
}

}  // namespace
