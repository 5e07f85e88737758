#include <gtest/gtest.h>

#include <memory>

#include "service_calls.h"

using namespace tolvern_host;
using host_abi::ServiceSlot;
using host_test::Service;

namespace {

// The same calls with buffers at new addresses each time.
std::string RunSequence() {
  HostStandIn host;
  auto fontName = std::make_unique<char[]>(64);
  // 11 characters and the terminating null; the text below is 7 characters and its null.
  std::memcpy(fontName.get(), "FTTINY7.RAW", 12);
  auto text = std::make_unique<char[]>(64);
  std::memcpy(text.get(), "A \"q\"\\\x01", 8);
  auto canvasA = std::make_unique<HostCanvas>(4, 4);
  auto canvasB = std::make_unique<HostCanvas>(4, 4);
  auto vehicle = std::make_unique<unsigned char[]>(16);
  auto position = std::make_unique<host_abi::OwnPosition>();
  void* head = nullptr;

  Service<host_abi::LoadFontFn>(host, ServiceSlot::LoadFont)(fontName.get());
  Service<host_abi::DrawTextFn>(host, ServiceSlot::DrawText)(canvasA->canvas(), fontName.get(), -3, 2, 0x00FF0000,
                                                             text.get());
  // Canvases are numbered as calls first mention them: canvasA was drawn on above and is canvas#1,
  // so canvasB is canvas#2 although it is presented first.
  Service<host_abi::PresentCanvasFn>(host, ServiceSlot::PresentCanvas)(canvasB->canvas());
  Service<host_abi::PresentCanvasFn>(host, ServiceSlot::PresentCanvas)(canvasA->canvas());
  Service<host_abi::GetOwnVehicleFn>(host, ServiceSlot::GetOwnVehicle)(vehicle.get());
  // Logged in arc seconds, with west counted from the full circle: 1.5 * 3600 = 5400 and (360 -
  // 2.25) * 3600 = 1287900.
  host.SetOwnPosition({1.5, -2.25});
  Service<host_abi::GetVehiclePositionFn>(host, ServiceSlot::GetVehiclePosition)(vehicle.get(), position.get());
  host.SetObjects({{{1.5, -2.0}}});
  Service<host_abi::GetObjectListFn>(host, ServiceSlot::GetObjectList)(&head);
  // head is filled in by GetObjectList, so this has to come after that call and before the list is
  // freed. An address inside a node is logged as the node and the offset into it.
  Service<host_abi::DistanceFn>(host, ServiceSlot::Distance)(position.get(), static_cast<unsigned char*>(head) + 232);
  Service<host_abi::FreeObjectListFn>(host, ServiceSlot::FreeObjectList)(head);
  Service<host_abi::FreeObjectListFn>(host, ServiceSlot::FreeObjectList)(nullptr);
  host.SetFrameTime(1.0 / 3.0);
  Service<host_abi::FrameTimeFn>(host, ServiceSlot::FrameTime)();
  Service<host_abi::DestroyWindowFn>(host, ServiceSlot::DestroyWindow)(0xFFFFFFFFu);
  return RenderLog(host.calls().records());
}

TEST(CallLog, RendersRolesNotAddresses) {
  EXPECT_EQ(
      RunSequence(),
      "svc 13 HostLoadFont(font-name \"FTTINY7.RAW\") = 1\n"
      "svc 14 HostDrawText(canvas#1, font-name \"FTTINY7.RAW\", -3, 2, 0x00FF0000, text \"A \\\"q\\\"\\\\\\x01\") = 1\n"
      "svc 9 HostPresentCanvas(canvas#2) = 1 ; frame -1\n"
      "svc 9 HostPresentCanvas(canvas#1) = 1 ; frame -1\n"
      "svc 115 HostGetOwnVehicle(vehicle) = 1\n"
      "svc 118 HostGetVehiclePosition(vehicle, position) = 1 ; lat 5400.00 lon 1287900.00\n"
      "svc 79 HostGetObjectList(list-head) = 1 ; list#1: 1 nodes\n"
      "svc 214 HostDistance(position, list#1.node#1+232) = 91274.07\n"
      "svc 102 HostFreeObjectList(list#1.node#1) = 1\n"
      "svc 102 HostFreeObjectList(null) = 1\n"
      "svc 277 HostFrameTime() = 0.3333333333333333\n"
      "svc 206 HostDestroyWindow(0xFFFFFFFF) = 0 ; no such open window\n");
}

TEST(CallLog, SameCallsGiveTheSameTextWhereverTheBuffersAre) {
  std::string first = RunSequence();
  // The first run has released its buffers by now, so the allocator could otherwise hand out the
  // same blocks again.
  auto spacer = std::make_unique<char[]>(4096);  // moves later allocations
  spacer[0] = 1;
  EXPECT_EQ(RunSequence(), first);
}

TEST(CallLog, ArgumentKinds) {
  CallRecord record;
  record.kind = CallKind::Callback;
  record.name = "MapMouseClick";
  CallArgument code;
  code.kind = CallArgument::Kind::Code;
  code.value = 0x00A10001;
  CallArgument negative;
  // Held as 0xFFFFFFFB; an argument of the default kind is rendered as a signed number.
  negative.value = static_cast<std::uint32_t>(-5);
  CallArgument real;
  real.kind = CallArgument::Kind::Real;
  real.real = -0.0;
  CallArgument measured;
  measured.kind = CallArgument::Kind::Measured;
  // A Measured value is rounded to two decimals, which carries here to 151900.00, while a Real one
  // is not cut to a fixed number of decimals.
  measured.real = 151899.996;
  record.arguments = {code, negative, real, measured};
  record.depth = 2;
  record.hasResult = true;
  record.result.value = 0;
  EXPECT_EQ(record.Render(), "    cb MapMouseClick(0x00A10001, -5, -0, 151900.00) = 0");
  EXPECT_EQ(RenderReal(0.1), "0.1");
  EXPECT_EQ(RenderReal(19.98001998046612), "19.98001998046612");
}

}  // namespace

namespace {

TEST(CallLog, RecordsNothingWhileSwitchedOffAndNestsRightAfter) {
  HostStandIn host;
  host.calls().SetRecording(false);
  auto canvas = std::make_unique<HostCanvas>(4, 4);
  for (int frame = 0; frame < 50; ++frame) {
    Service<host_abi::PresentCanvasFn>(host, ServiceSlot::PresentCanvas)(canvas->canvas());
    Service<host_abi::FrameTimeFn>(host, ServiceSlot::FrameTime)();
  }
  EXPECT_TRUE(host.calls().records().empty());
  EXPECT_EQ(host.calls().ServiceCallCount(), 0u);
  // The presented frames and the traps are still seen while nothing is logged.
  EXPECT_EQ(host.presented().frames().size(), 50u);
  // Slot 3 is answered by a trap: the call returns and the slot number is noted, even with
  // recording off.
  Service<std::int32_t(TOLVERN_CALL*)()>(host, static_cast<ServiceSlot>(3))();
  EXPECT_EQ(host.faults().trappedSlots(), (std::vector<std::uint32_t>{3}));

  host.calls().SetRecording(true);
  Service<host_abi::IsActiveFn>(host, ServiceSlot::IsActive)();
  ASSERT_EQ(host.calls().records().size(), 1u);
  // The 101 unrecorded calls must leave the nesting level balanced, or this first record would
  // come out indented.
  EXPECT_EQ(host.calls().records().front().depth, 0);
  EXPECT_EQ(host.calls().records().front().Render(), "svc 189 HostIsActive() = 1");
}

// A service that fails inside the stand-in answers the plug-in with its
// fallback, and the failure is kept for the run to report.
TEST(StandInFailures, AServiceThatThrowsIsRecordedAndAnswersZero) {
  HostStandIn host;
  // The sink runs inside the present call, so its exception has to be caught before it reaches the
  // caller; the service then answers 0 where it otherwise gives 1.
  host.presented().SetSink([](const PresentedFrame&) { throw std::bad_alloc(); });
  auto canvas = std::make_unique<HostCanvas>(4, 4);
  EXPECT_FALSE(host.faults().standInFailed());
  EXPECT_EQ(Service<host_abi::PresentCanvasFn>(host, ServiceSlot::PresentCanvas)(canvas->canvas()), 0);
  EXPECT_TRUE(host.faults().standInFailed());
  ASSERT_EQ(host.faults().standInFailures().size(), 1u);
  // The tail is the exception's what() text, which is the standard library's own wording.
  EXPECT_EQ(host.faults().standInFailures().front(), "HostPresentCanvas failed: std::bad_alloc");
}

TEST(StandInFailures, AreAllCountedButOnlySomeTextsKept) {
  HostFaults faults;
  // Goes five past the limit: the count keeps rising while the list of texts stops growing.
  for (std::size_t i = 0; i < HostFaults::kKeptFailureTexts + 5; ++i) {
    faults.StandInFailed("HostDrawText", "std::bad_alloc");
  }
  EXPECT_EQ(faults.standInFailureCount(), HostFaults::kKeptFailureTexts + 5);
  EXPECT_EQ(faults.standInFailures().size(), HostFaults::kKeptFailureTexts);
}

}  // namespace
