// The window services with a fake plug-in: its window data callbacks are
// ours, stored in the PluginRecord as the plug-in would store them.
#include <gtest/gtest.h>

#include "service_calls.h"

using namespace tolvern_host;
using host_abi::ServiceSlot;
using host_test::Service;
namespace record = host_abi::plugin_record;

namespace {

// Creates and destroys windows through the service table and checks that the host calls the
// plug-in's data callbacks with the right pointers and logs them in order. SetUp stores the
// callbacks in the record; after Register, Create makes the host call FakeCreate, which calls back
// into GetWindowData and fills both words, and Destroy leads to FakeRelease. The callbacks take no
// context argument, so they reach the current test's lists through gFake. A test that expects data
// must call Register before Create.
struct FakePlugin {
  std::vector<std::uint32_t*> created;   // third argument of each create
  std::vector<std::uint32_t*> returned;  // what HostGetWindowData gave
  std::vector<std::uint32_t*> released;
  std::uint32_t block = 0;
};
// Not owned: it points at the fixture's own member, so it is valid only between SetUp and
// TearDown.
FakePlugin* gFake = nullptr;

void TOLVERN_CALL FakeCreate(std::uint32_t kind, std::uint32_t classCode, std::uint32_t* dataWord) {
  // Calls for another kind or class are dropped unrecorded, so an empty `created` does not by
  // itself prove that the host made no call.
  if (kind != host_abi::kWindowKindCode || classCode != host_abi::kBitmapClassCode) return;
  auto get = Service<host_abi::GetWindowDataFn>(*HostStandIn::Active(), ServiceSlot::GetWindowData);
  std::uint32_t* word = get(7);
  gFake->created.push_back(dataWord);
  // The words form a chain: the slot receives the address of the data word, and the data word the
  // address of `block`. Release is later given the data word's address, not the slot's.
  gFake->returned.push_back(word);
  *dataWord = host_test::Word(word);
  *word = host_test::Word(&gFake->block);
}

void TOLVERN_CALL FakeRelease(std::uint32_t* dataWord) { gFake->released.push_back(dataWord); }

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gFake = &fake;
    host.records().record()[record::kWindowDataCreateWord] = host_test::Word(&FakeCreate);
    host.records().record()[record::kWindowDataReleaseWord] = host_test::Word(&FakeRelease);
    referenceNumber = 7;
  }
  void TearDown() override { gFake = nullptr; }

  std::uint32_t Create(std::uint32_t classCode) {
    // These five numbers reappear in the text LogNamesWindowWords expects; change both together.
    return Service<host_abi::CreateWindowFn>(host, ServiceSlot::CreateWindow)(classCode, 20, 150, 200, 200, 25);
  }
  std::int32_t Destroy(std::uint32_t window) {
    return Service<host_abi::DestroyWindowFn>(host, ServiceSlot::DestroyWindow)(window);
  }
  void Register() {
    Service<host_abi::RegisterWindowClassFn>(host, ServiceSlot::RegisterWindowClass)(0x1234, host_abi::kWindowKindCode,
                                                                                     host_abi::kBitmapClassCode);
  }

  HostStandIn host;
  FakePlugin fake;
  std::int32_t referenceNumber = 0;
};

TEST_F(WindowsTest, PluginClassWindowGetsDataCreatedAndReleased) {
  Register();
  EXPECT_TRUE(host.windows().classRegistered());
  EXPECT_EQ(host.windows().registeredValue(), 0x1234u);
  std::uint32_t window = Create(host_abi::kBitmapClassCode);
  EXPECT_NE(window, 0u);
  ASSERT_EQ(fake.created.size(), 1u);
  ASSERT_EQ(host.windows().all().size(), 1u);
  const HostWindow& made = host.windows().all().front();
  EXPECT_TRUE(made.open);
  // Compared by address: the callback must be handed the words inside the host's own window entry,
  // or its writes would not show up in `made`.
  EXPECT_EQ(fake.returned[0], &made.dataWord);
  EXPECT_EQ(fake.created[0], &made.dataSlotWord);
  EXPECT_EQ(made.dataWord, host_test::Word(&fake.block));
  EXPECT_TRUE(host.windows().anyOpen());

  EXPECT_EQ(Destroy(window), 1);
  EXPECT_EQ(fake.released, (std::vector<std::uint32_t*>{fake.returned[0]}));
  EXPECT_FALSE(host.windows().anyOpen());
  EXPECT_EQ(Destroy(window), 0);  // already gone: nothing more released
  EXPECT_EQ(fake.released.size(), 1u);
  // A second Destroy is answered with 0 and does not count as a protocol error.
  EXPECT_TRUE(host.faults().protocolErrors().empty());
}

TEST_F(WindowsTest, EachWindowIsFreshAndOtherClassesGetNoData) {
  Register();
  std::uint32_t first = Create(host_abi::kBitmapClassCode);
  std::uint32_t other = Create(host_abi::FourCharCode("xxxx"));
  std::uint32_t second = Create(host_abi::kBitmapClassCode);
  EXPECT_NE(first, second);
  EXPECT_NE(first, other);
  EXPECT_EQ(fake.created.size(), 2u);
  EXPECT_NE(fake.returned[0], fake.returned[1]);
  EXPECT_EQ(host.windows().NewestOpen()->reference, second);
  Destroy(other);
  // `other` had no data to release, and the two windows that have some are still open.
  EXPECT_TRUE(fake.released.empty());
}

TEST_F(WindowsTest, UnregisteredClassAndInjectedFailure) {
  Create(host_abi::kBitmapClassCode);
  EXPECT_TRUE(fake.created.empty());  // the plug-in never registered its class
  // The override makes CreateWindow answer 0. The count of 1 below comes from the first Create, so
  // a failed one adds no window.
  host.overrides().SetInt(ServiceSlot::CreateWindow, 0);
  Register();
  EXPECT_EQ(Create(host_abi::kBitmapClassCode), 0u);
  EXPECT_EQ(host.windows().all().size(), 1u);
}

TEST_F(WindowsTest, LogNamesWindowWords) {
  Register();
  // Drops the registration call, which would otherwise head the log.
  host.calls().Clear();
  std::uint32_t window = Create(host_abi::kBitmapClassCode);
  Destroy(window);
  // Indentation shows nesting: a callback lies inside its service, and a service the callback uses
  // lies one step deeper. The class is printed as a number and as text: 0x62, 0x6D, 0x61, 0x70 are
  // the ASCII codes of b, m, a, p.
  EXPECT_EQ(RenderLog(host.calls().records()),
            "svc 194 HostCreateWindow(0x626D6170 'bmap', 20, 150, 200, 200, 25) = 0x00A10001 ; window#1\n"
            "  cb MapWindowDataCreate(0x77696E64 'wind', 0x626D6170 'bmap', window#1.slot)\n"
            "    svc 0 HostGetWindowData(7) = window#1.data\n"
            "svc 206 HostDestroyWindow(0x00A10001) = 1\n"
            "  cb MapWindowDataRelease(window#1.data)\n");
}

}  // namespace
