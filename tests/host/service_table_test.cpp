#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "service_calls.h"

using namespace tolvern_host;
using host_abi::ServiceSlot;
using host_test::Service;

namespace {

using TrapFn = std::int32_t(TOLVERN_CALL*)();

// Asks the shared list of used slots, so the tests notice when a slot they treat as unused comes
// into use.
bool IsUsed(std::uint32_t slot) {
  for (ServiceSlot used : host_abi::kUsedServiceSlots) {
    if (static_cast<std::uint32_t>(used) == slot) return true;
  }
  return false;
}

TEST(ServiceTable, EverySlotHasItsOwnEntry) {
  HostStandIn host;
  std::set<std::uint32_t> entries;
  for (std::uint32_t slot = 0; slot < host_abi::kServiceSlotCount; ++slot) {
    EXPECT_NE(host.table().Entry(slot), 0u) << "slot " << slot;
    entries.insert(host.table().Entry(slot));
  }
  // A set drops duplicates, so two slots sharing one entry would make it smaller than the slot
  // count.
  EXPECT_EQ(entries.size(), host_abi::kServiceSlotCount);
  std::uint32_t first = 0;
  // The raw memory is read too, because a caller indexes the table by address and does not go
  // through Entry().
  std::memcpy(&first, host.table().data(), sizeof first);
  EXPECT_EQ(first, host.table().Entry(0));
}

TEST(ServiceTable, UnusedSlotsTrapAndAreNamed) {
  HostStandIn host;
  // Slots next to used ones, the first and the last unused.
  for (std::uint32_t slot : {1u, 4u, 6u, 78u, 80u, 213u, 215u, 526u, 546u}) {
    ASSERT_FALSE(IsUsed(slot));
    // A trap returns 0 and lets the caller go on, so a single run can collect several unused
    // slots.
    EXPECT_EQ(Service<TrapFn>(host, static_cast<ServiceSlot>(slot))(), 0);
  }
  // The slots are listed in the order they were called, which is ascending here.
  EXPECT_EQ(host.faults().trappedSlots(), (std::vector<std::uint32_t>{1, 4, 6, 78, 80, 213, 215, 526, 546}));
  ASSERT_EQ(host.calls().records().size(), 9u);
  EXPECT_EQ(host.calls().records()[0].kind, CallKind::Trap);
  EXPECT_EQ(host.calls().records()[0].Render(), "TRAP 1 trap() = 0");
  // Trapped calls count as service calls as well, so all nine are included.
  EXPECT_EQ(host.calls().ServiceCallCount(), 9u);
}

TEST(ServiceTable, UsedSlotsDoNotTrap) {
  HostStandIn host;
  Service<host_abi::IsActiveFn>(host, ServiceSlot::IsActive)();
  Service<host_abi::FrameTimeFn>(host, ServiceSlot::FrameTime)();
  EXPECT_TRUE(host.faults().trappedSlots().empty());
  ASSERT_EQ(host.calls().CallsTo(ServiceSlot::IsActive).size(), 1u);
  // The record holds the slot number, the name and the result; 0.05 is the frame time of a host on
  // which none was set.
  EXPECT_EQ(host.calls().CallsTo(ServiceSlot::FrameTime).front()->Render(), "svc 277 HostFrameTime() = 0.05");
}

// Calls a service entry with every argument zero (null addresses), so each
// service answers without side effects beyond its log record.
template <typename Fn>
struct ZeroCall;
// Matching on the function type yields its parameter list, so a service with a new signature can
// be called here without a line written for it. Parameters{} gives a null pointer, 0 or 0.0 as the
// type requires.
template <typename Result, typename... Parameters>
struct ZeroCall<Result (*)(Parameters...)> {
  static void Make(Result (*fn)(Parameters...)) { fn(Parameters{}...); }
};

TEST(ServiceTable, EachUsedSlotLogsTheNameOfItsService) {
  // The host's own numbering, written out here independently of the service
  // list, so a name listed against the wrong slot shows.
  const std::vector<std::pair<std::uint32_t, std::string>> expected = {
      {0, "HostGetWindowData"},    {5, "HostRegisterWindowClass"}, {9, "HostPresentCanvas"},
      {13, "HostLoadFont"},        {14, "HostDrawText"},           {23, "HostLoadImage"},
      {24, "HostDrawImage"},       {28, "HostFreeImage"},          {79, "HostGetObjectList"},
      {102, "HostFreeObjectList"}, {115, "HostGetOwnVehicle"},     {118, "HostGetVehiclePosition"},
      {189, "HostIsActive"},       {194, "HostCreateWindow"},      {206, "HostDestroyWindow"},
      {214, "HostDistance"},       {277, "HostFrameTime"},         {527, "HostFreeFont"},
  };
  HostStandIn host;
  std::vector<std::pair<std::uint32_t, std::string>> logged;
// Expanded once for each entry of the service list; only the name is used. The log is cleared
// after each call, so front() is the first record of the service just called and not of an earlier
// one.
#define CALL_WITH_ZEROS(Name, SlotNumber, Result, Parameters, Arguments)                    \
  ZeroCall<host_abi::Name##Fn>::Make(Service<host_abi::Name##Fn>(host, ServiceSlot::Name)); \
  logged.emplace_back(static_cast<std::uint32_t>(host.calls().records().front().slot),      \
                      host.calls().records().front().name);                                 \
  host.calls().Clear();
  TOLVERN_HOST_SERVICES(CALL_WITH_ZEROS)
#undef CALL_WITH_ZEROS
  EXPECT_EQ(logged, expected);
  EXPECT_TRUE(host.faults().trappedSlots().empty());
  for (const auto& [slot, name] : expected) {
    EXPECT_EQ(host_abi::ServiceName(static_cast<ServiceSlot>(slot)), name);
  }
  // An unused slot has no name, so callers of ServiceName() must expect null.
  EXPECT_EQ(host_abi::ServiceName(static_cast<ServiceSlot>(1)), nullptr);
}

// An emptied slot reads as a null entry. Restoring brings back the very same word, so an entry
// fetched before it was emptied still matches the table.
TEST(ServiceTable, EmptiedSlotIsZeroUntilRestored) {
  HostStandIn host;
  std::uint32_t entry = host.table().Entry(189);
  host.table().Empty(ServiceSlot::IsActive);
  EXPECT_EQ(host.table().Entry(189), 0u);
  host.table().Restore(ServiceSlot::IsActive);
  EXPECT_EQ(host.table().Entry(189), entry);
}

// The entry is fetched once and called again after each change, which shows that the result is
// looked up at every call. An override wins over the configured result, and clearing it falls back
// to that configured 0, not to the 1 of a new host.
TEST(ServiceTable, InjectedResultsReplaceTheHostsOwn) {
  HostStandIn host;
  auto isActive = Service<host_abi::IsActiveFn>(host, ServiceSlot::IsActive);
  EXPECT_EQ(isActive(), 1);
  host.SetIsActiveResult(0);
  EXPECT_EQ(isActive(), 0);
  host.overrides().SetInt(ServiceSlot::IsActive, 42);
  EXPECT_EQ(isActive(), 42);
  host.overrides().Clear(ServiceSlot::IsActive);
  EXPECT_EQ(isActive(), 0);

  auto frameTime = Service<host_abi::FrameTimeFn>(host, ServiceSlot::FrameTime);
  host.SetFrameTime(0.25);
  EXPECT_EQ(frameTime(), 0.25);
  host.overrides().SetReal(ServiceSlot::FrameTime, 7.5);
  EXPECT_EQ(frameTime(), 7.5);
}

TEST(ServiceTable, RecordsStartWithSentinels) {
  HostStandIn host;
  for (std::size_t word = 0; word < HostRecords::kRecordWords; ++word) {
    // The words hold a known value from the start, so a field that nobody has filled in can be
    // told from one set to zero.
    EXPECT_EQ(host.records().RecordWord(word), HostRecords::kRecordSentinel);
  }
  for (std::size_t byte = 0; byte < HostRecords::kInfoBytes; ++byte) {
    ASSERT_EQ(host.records().info()[byte], HostRecords::kInfoSentinel) << byte;
  }
  EXPECT_GE(HostRecords::kInfoBytes, 700u);
  // With no callback to call there is no result, and the attempt is noted as a protocol error
  // instead of ending in a jump through a null pointer.
  EXPECT_FALSE(host.CallKeyPress(88).has_value());  // no callback stored yet
  EXPECT_EQ(host.faults().protocolErrors().size(), 1u);
}

// The canvas is 5 by 4. A pitch of 0 means rows as wide as the image, so index 19 is the last
// pixel and 20 is already outside. With a pitch of 7, words 5 and 6 of a row are padding, and 7 +
// 4 is the last pixel of the second row. Padding may be set to zero but to nothing else.
TEST(HostCanvas, GuardsSeeWritesOutsideThePixels) {
  struct Case {
    const char* what;
    std::int32_t pitch;
    std::ptrdiff_t offset;  // from pixels[0], in words
    bool intact;
    std::uint32_t value = 0x00FFFFFF;
  };
  const Case cases[] = {
      {"inside, last pixel", 0, 5 * 4 - 1, true},
      {"one past the end", 0, 5 * 4, false},
      {"one before the start", 0, -1, false},
      {"row padding of a wider pitch", 7, 5, false},
      {"row padding cleared, as clearing the canvas does", 7, 5, true, 0},
      {"inside with a wider pitch", 7, 7 + 4, true},
  };
  for (const Case& c : cases) {
    // A new canvas for each case, since a damaged guard would stay damaged for the next one.
    HostCanvas canvas(5, 4, c.pitch);
    EXPECT_TRUE(canvas.guardsIntact()) << c.what;
    canvas.canvas()->pixels[c.offset] = c.value;
    EXPECT_EQ(canvas.guardsIntact(), c.intact) << c.what;
  }
}

TEST(HostCanvas, RecordChangesAreSeenAndNullPixelsGiven) {
  HostCanvas canvas(8, 8);
  // The guards cover the canvas record as well as the memory around the pixels, so a changed width
  // counts as damage.
  canvas.canvas()->width = 9;
  EXPECT_FALSE(canvas.guardsIntact());
  // The last argument asks for a canvas without pixels; it keeps its size, and its guards still
  // hold although there is no memory to look at.
  HostCanvas empty(8, 8, 0, true);
  EXPECT_EQ(empty.canvas()->pixels, nullptr);
  EXPECT_EQ(empty.canvas()->width, 8);
  EXPECT_TRUE(empty.guardsIntact());
}

TEST(PresentCanvas, CopiesTheFrameAndReturnsTheConfiguredValue) {
  HostStandIn host;
  HostCanvas canvas(3, 2, 4);
  // With a pitch of 4, index 4 + 2 is column 2 of row 1. The presented image is 3 wide, so the
  // copy must step by the pitch when reading and leave the padding word out.
  canvas.canvas()->pixels[4 + 2] = 0x00123456;  // (2, 1)
  host.BeginFrame(12);
  std::int32_t sinkCalls = 0;
  // The sink counts only frames numbered 12, so its total also proves that BeginFrame() set the
  // index both frames carry.
  host.presented().SetSink([&](const PresentedFrame& frame) { sinkCalls += frame.frameIndex == 12 ? 1 : 0; });
  auto present = Service<host_abi::PresentCanvasFn>(host, ServiceSlot::PresentCanvas);
  EXPECT_EQ(present(canvas.canvas()), 1);
  host.SetPresentResult(0);
  EXPECT_EQ(present(canvas.canvas()), 0);
  // A frame handed to a sink is also kept, and presenting twice within one host frame gives two
  // entries. The result of 0 does not stop the second from being copied.
  ASSERT_EQ(host.presented().frames().size(), 2u);
  EXPECT_EQ(sinkCalls, 2);
  const RgbImage& image = host.presented().frames()[0].image;
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.at(2, 1), 0x00123456u);
  EXPECT_EQ(image.at(0, 0), 0u);
  EXPECT_TRUE(canvas.guardsIntact());
}

}  // namespace

#include <gtest/gtest-spi.h>

#include "stand_in_test_fixture.h"

namespace {

// Drawn text is collected until the next present, which takes it along and starts afresh. The
// first frame therefore has the caption, and the second, presented with no drawing in between, has
// none.
TEST(PresentCanvas, CarriesThePositionAndTheTextDrawnSinceTheFrameBefore) {
  HostStandIn host;
  HostCanvas canvas(8, 8);
  char fontName[] = "FTTINY7.RAW";
  char caption[] = "RANGE 150 NM";
  ASSERT_EQ(Service<host_abi::LoadFontFn>(host, ServiceSlot::LoadFont)(fontName), 1);
  host.SetOwnPosition({50.25, -5.5});
  Service<host_abi::DrawTextFn>(host, ServiceSlot::DrawText)(canvas.canvas(), fontName, 0, 0, 1, caption);
  auto present = Service<host_abi::PresentCanvasFn>(host, ServiceSlot::PresentCanvas);
  present(canvas.canvas());
  present(canvas.canvas());
  ASSERT_EQ(host.presented().frames().size(), 2u);
  EXPECT_EQ(host.presented().frames()[0].caption, "RANGE 150 NM");
  EXPECT_EQ(host.presented().frames()[0].position.latitude, 50.25);
  EXPECT_EQ(host.presented().frames()[0].position.longitude, -5.5);
  EXPECT_EQ(host.presented().frames()[1].caption, "") << "no text was drawn for the second frame";
}

// EXPECT_NONFATAL_FAILURE wants exactly one failure containing the given text. Each block
// therefore makes a single fault on a host of its own; a second fault would fail the test even
// with the right message present.
TEST(CleanHostCheck, FailsOnATrapABrokenRuleAndAKeptList) {
  EXPECT_NONFATAL_FAILURE(
      {
        HostStandIn host;
        Service<TrapFn>(host, static_cast<ServiceSlot>(300))();
        ExpectCleanHost(host);
      },
      "unused service slot 300");
  EXPECT_NONFATAL_FAILURE(
      {
        HostStandIn host;
        char name[] = "FTTINY7.RAW";
        Service<host_abi::FreeFontFn>(host, ServiceSlot::FreeFont)(name);
        ExpectCleanHost(host);
      },
      "which is not loaded");
  // The list is fetched and its head never given back, which is the whole fault here.
  EXPECT_NONFATAL_FAILURE(
      {
        HostStandIn host;
        host.SetObjects({{{1.0, 1.0}}});
        void* head = nullptr;
        Service<host_abi::GetObjectListFn>(host, ServiceSlot::GetObjectList)(&head);
        ExpectCleanHost(host);
      },
      "object lists never handed back");
  // The exception from the sink is caught inside the service and noted on the host. It does not
  // reach this caller, so the check on the next line gets to report it.
  EXPECT_NONFATAL_FAILURE(
      {
        HostStandIn host;
        host.presented().SetSink([](const PresentedFrame&) { throw std::bad_alloc(); });
        HostCanvas canvas(2, 2);
        Service<host_abi::PresentCanvasFn>(host, ServiceSlot::PresentCanvas)(canvas.canvas());
        ExpectCleanHost(host);
      },
      "the stand-in itself failed: HostPresentCanvas failed: std::bad_alloc");
}

}  // namespace
