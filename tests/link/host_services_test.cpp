// The typed host calls: each reads its own slot of the copied table, passes
// its arguments through in order and hands back the service's result; an
// empty slot makes the call do nothing and yield 0.
#include "link/host_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "host_stand_in.h"

namespace {

using host_abi::ServiceSlot;

// What a fake service saw: its slot and its arguments as 32-bit words.
struct FakeCall {
  std::uint32_t slot;
  std::vector<std::uint32_t> words;
};
std::vector<FakeCall> fakeCalls;

std::uint32_t Word(std::uint32_t v) { return v; }
std::uint32_t Word(std::int32_t v) { return static_cast<std::uint32_t>(v); }
template <typename T>
std::uint32_t Word(T* p) {
  std::uint32_t w;
  std::memcpy(&w, &p, sizeof w);
  return w;
}

// A service that records its call and returns 1000 + its slot.
template <std::uint32_t Slot, typename Result, typename... Args>
Result TOLVERN_CALL FakeService(Args... args) {
  fakeCalls.push_back(FakeCall{Slot, {Word(args)...}});
  if constexpr (std::is_pointer_v<Result>) {
    return reinterpret_cast<Result>(std::uintptr_t{1000 + Slot});
  } else {
    return static_cast<Result>(1000 + Slot);
  }
}

template <typename Fn>
std::uint32_t EntryWord(Fn fn) {
  std::uint32_t w;
  std::memcpy(&w, &fn, sizeof w);
  return w;
}

// A table of fakes for the 18 used slots, every other slot 0.
std::vector<std::uint32_t> FakeTable() {
  std::vector<std::uint32_t> table(host_abi::kServiceSlotCount, 0);
  auto set = [&](ServiceSlot slot, std::uint32_t word) { table[static_cast<std::uint32_t>(slot)] = word; };
  using I = std::int32_t;
  using U = std::uint32_t;
  using host_abi::OwnPosition;
  set(ServiceSlot::GetWindowData, EntryWord(&FakeService<0, U*, I>));
  set(ServiceSlot::RegisterWindowClass, EntryWord(&FakeService<5, I, U, U, U>));
  set(ServiceSlot::PresentCanvas, EntryWord(&FakeService<9, I, Canvas*>));
  set(ServiceSlot::LoadFont, EntryWord(&FakeService<13, I, char*>));
  set(ServiceSlot::DrawText, EntryWord(&FakeService<14, I, Canvas*, char*, I, I, U, char*>));
  set(ServiceSlot::LoadImage, EntryWord(&FakeService<23, I, char*>));
  set(ServiceSlot::DrawImage, EntryWord(&FakeService<24, I, Canvas*, char*, I, I, I>));
  set(ServiceSlot::FreeImage, EntryWord(&FakeService<28, I, char*>));
  set(ServiceSlot::GetObjectList, EntryWord(&FakeService<79, I, void**>));
  set(ServiceSlot::FreeObjectList, EntryWord(&FakeService<102, I, void*>));
  set(ServiceSlot::GetOwnVehicle, EntryWord(&FakeService<115, I, void*>));
  set(ServiceSlot::GetVehiclePosition, EntryWord(&FakeService<118, I, void*, OwnPosition*>));
  set(ServiceSlot::IsActive, EntryWord(&FakeService<189, I>));
  set(ServiceSlot::CreateWindow, EntryWord(&FakeService<194, U, U, I, I, I, I, I>));
  set(ServiceSlot::DestroyWindow, EntryWord(&FakeService<206, I, U>));
  set(ServiceSlot::Distance, EntryWord(&FakeService<214, double, OwnPosition*, void*>));
  set(ServiceSlot::FrameTime, EntryWord(&FakeService<277, double>));
  set(ServiceSlot::FreeFont, EntryWord(&FakeService<527, I, char*>));
  return table;
}

// One call of each typed service with distinct arguments: the slot it must
// reach, the argument words the service must see, and the result it gives
// back (as a double, which holds every value involved exactly).
struct ServiceCase {
  const char* name;
  std::uint32_t slot;
  std::function<double()> call;
  std::vector<std::uint32_t> words;
};

Canvas canvasRecord{};
char nameA[] = "A";
char nameB[] = "B";
void* listHead = nullptr;
unsigned char vehicle[16];
host_abi::OwnPosition position{};
unsigned char nodeRecord[24];

std::vector<ServiceCase> ServiceCases() {
  using I = std::int32_t;
  return {
      {"HostGetWindowData", 0, [] { return static_cast<double>(Word(HostGetWindowData(-7))); }, {Word(I{-7})}},
      {"HostRegisterWindowClass",
       5,
       [] { return double(HostRegisterWindowClass(9, 0x77696E64, 0x626D6170)); },
       {9, 0x77696E64, 0x626D6170}},
      {"HostPresentCanvas", 9, [] { return double(HostPresentCanvas(&canvasRecord)); }, {Word(&canvasRecord)}},
      {"HostLoadFont", 13, [] { return double(HostLoadFont(nameA)); }, {Word(nameA)}},
      {"HostDrawText",
       14,
       [] { return double(HostDrawText(&canvasRecord, nameA, 30, 160, 0x00719780, nameB)); },
       {Word(&canvasRecord), Word(nameA), 30, 160, 0x00719780, Word(nameB)}},
      {"HostLoadImage", 23, [] { return double(HostLoadImage(nameB)); }, {Word(nameB)}},
      {"HostDrawImage",
       24,
       [] { return double(HostDrawImage(&canvasRecord, nameB, 1, 2, 3)); },
       {Word(&canvasRecord), Word(nameB), 1, 2, 3}},
      {"HostFreeImage", 28, [] { return double(HostFreeImage(nameB)); }, {Word(nameB)}},
      {"HostGetObjectList", 79, [] { return double(HostGetObjectList(&listHead)); }, {Word(&listHead)}},
      {"HostFreeObjectList", 102, [] { return double(HostFreeObjectList(nodeRecord)); }, {Word(nodeRecord)}},
      {"HostGetOwnVehicle", 115, [] { return double(HostGetOwnVehicle(vehicle)); }, {Word(vehicle)}},
      {"HostGetVehiclePosition",
       118,
       [] { return double(HostGetVehiclePosition(vehicle, &position)); },
       {Word(vehicle), Word(&position)}},
      {"HostIsActive", 189, [] { return double(HostIsActive()); }, {}},
      {"HostCreateWindow",
       194,
       [] { return double(HostCreateWindow(0x626D6170, 20, 150, 200, 201, 25)); },
       {0x626D6170, 20, 150, 200, 201, 25}},
      {"HostDestroyWindow", 206, [] { return double(HostDestroyWindow(0xA1B2C3D4)); }, {0xA1B2C3D4}},
      {"HostDistance", 214, [] { return HostDistance(&position, nodeRecord); }, {Word(&position), Word(nodeRecord)}},
      {"HostFrameTime", 277, [] { return HostFrameTime(); }, {}},
      {"HostFreeFont", 527, [] { return double(HostFreeFont(nameA)); }, {Word(nameA)}},
  };
}

TEST(HostServices, EachCallReachesItsSlotWithItsArgumentsAndReturnsTheResult) {
  const std::vector<std::uint32_t> table = FakeTable();
  LinkHostServices(table.data(), 7);
  for (const ServiceCase& c : ServiceCases()) {
    SCOPED_TRACE(c.name);
    fakeCalls.clear();
    EXPECT_EQ(c.call(), 1000.0 + c.slot);
    ASSERT_EQ(fakeCalls.size(), 1U);
    EXPECT_EQ(fakeCalls[0].slot, c.slot);
    EXPECT_EQ(fakeCalls[0].words, c.words);
  }
  LinkHostServices(nullptr, 0);
}

TEST(HostServices, EmptySlotsCallNothingAndYieldZero) {
  // A host that left every used slot 0, and one that gave no table at all.
  const std::vector<std::uint32_t> zeros(host_abi::kServiceSlotCount, 0);
  for (const void* table : {static_cast<const void*>(zeros.data()), static_cast<const void*>(nullptr)}) {
    const std::vector<std::uint32_t> full = FakeTable();
    LinkHostServices(full.data(), 1);
    LinkHostServices(table, 2);
    fakeCalls.clear();
    for (const ServiceCase& c : ServiceCases()) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.call(), 0.0);
    }
    EXPECT_TRUE(fakeCalls.empty());
  }
}

TEST(HostServices, TheTableIsCopiedOnceAndExactly2188Bytes) {
  // A heap block of exactly 547 entries: a copy of one byte more is caught
  // by the address sanitizer, and slot 527 near the end must be there.
  const std::vector<std::uint32_t> fakes = FakeTable();
  auto table = std::make_unique<std::uint32_t[]>(host_abi::kServiceSlotCount);
  std::memcpy(table.get(), fakes.data(), host_abi::kServiceTableBytes);
  LinkHostServices(table.get(), 7);
  EXPECT_EQ(HostReferenceNumber(), 7);

  // Later changes to the host's table do not reach the copy.
  std::memset(table.get(), 0, host_abi::kServiceTableBytes);
  table.reset();
  fakeCalls.clear();
  EXPECT_EQ(HostFreeFont(nameA), 1527);
  EXPECT_EQ(HostIsActive(), 1189);
  EXPECT_EQ(fakeCalls.size(), 2U);
  LinkHostServices(nullptr, 0);
  EXPECT_EQ(HostReferenceNumber(), 0);
}

TEST(HostServices, StandInSlotsMatchTheSharedLayout) {
  // The stand-in's table, called through the typed functions: each call is
  // logged under its own slot.
  tolvern_host::HostStandIn host;
  LinkHostServices(host.table().data(), 3);
  HostIsActive();
  HostFrameTime();
  EXPECT_EQ(HostReferenceNumber(), 3);
  ASSERT_EQ(host.calls().CallsTo(ServiceSlot::IsActive).size(), 1U);
  ASSERT_EQ(host.calls().CallsTo(ServiceSlot::FrameTime).size(), 1U);
  EXPECT_TRUE(host.faults().trappedSlots().empty());
  LinkHostServices(nullptr, 0);
}

}  // namespace
