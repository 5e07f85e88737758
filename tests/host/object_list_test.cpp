/*
 * Exercises the host's object list, distance and own-vehicle services through function pointers
 * fetched by slot, as a plug-in would call them. Each test builds its own HostStandIn, so counts
 * and protocol errors start afresh. Nodes are read as raw bytes, and the position record inside a
 * node is handed straight on to the distance service. A list that was handed out stays outstanding
 * until its head goes back through FreeObjectList, and misuse shows up as entries in
 * protocolErrors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "service_calls.h"

using namespace tolvern_host;
using host_abi::ServiceSlot;
using host_test::Service;

namespace {

// Copies with memcpy because the node is only a block of bytes here: a cast to double* would
// depend on alignment and aliasing rules.
double ReadDouble(const void* node, std::size_t offset) {
  double value = 0.0;
  std::memcpy(&value, static_cast<const unsigned char*>(node) + offset, sizeof value);
  return value;
}

void* ReadNext(const void* node) {
  void* next = nullptr;
  std::memcpy(&next, static_cast<const unsigned char*>(node) + host_abi::object_node::kNextOffset, sizeof next);
  return next;
}

TEST(ObjectList, NodesCarryPositionsAndChainAtTheirByteOffsets) {
  HostStandIn host;
  host.SetObjects({{{10.0, 20.0}}, {{-1.5, -0.5}}, {{0.0, 179.0}}});
  void* head = nullptr;
  EXPECT_EQ(Service<host_abi::GetObjectListFn>(host, ServiceSlot::GetObjectList)(&head), 1);
  ASSERT_NE(head, nullptr);
  struct Expected {
    double latitude, longitude;  // arc-seconds, host convention
  };
  // Host positions are degrees times 3600, with western longitudes moved up by a full circle of
  // 1296000. So -0.5 degrees becomes 1296000 - 1800 = 1294200, while the latitude -1.5 keeps its
  // sign as -5400.
  const Expected expected[] = {{36000.0, 72000.0}, {-5400.0, 1296000.0 - 1800.0}, {0.0, 644400.0}};
  void* node = head;
  for (const Expected& e : expected) {
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ReadDouble(node, 232), e.latitude);
    EXPECT_EQ(ReadDouble(node, 240), e.longitude);
    const auto* bytes = static_cast<const unsigned char*>(node);
    for (std::size_t i = 0; i < 232; ++i) ASSERT_EQ(bytes[i], 0) << i;  // zero-filled elsewhere
    node = ReadNext(node);
  }
  EXPECT_EQ(node, nullptr);
  // The count is of lists, not nodes: three nodes are out but one list is, and freeing its head
  // returns them together.
  EXPECT_EQ(host.objectLists().outstanding(), 1u);
  Service<host_abi::FreeObjectListFn>(host, ServiceSlot::FreeObjectList)(head);
  EXPECT_EQ(host.objectLists().outstanding(), 0u);
  EXPECT_TRUE(host.faults().protocolErrors().empty());
}

TEST(ObjectList, EmptyListDoubleFreeAndForeignHead) {
  HostStandIn host;
  auto get = Service<host_abi::GetObjectListFn>(host, ServiceSlot::GetObjectList);
  auto free = Service<host_abi::FreeObjectListFn>(host, ServiceSlot::FreeObjectList);
  void* head = &host;  // must be overwritten with null
  get(&head);
  EXPECT_EQ(head, nullptr);
  free(nullptr);
  EXPECT_TRUE(host.faults().protocolErrors().empty());

  host.SetObjects({{{1.0, 1.0}}});
  get(&head);
  free(head);
  // The head is stale by now, so this second free is one protocol error and the address of a
  // local, which was never a list, is the other.
  free(head);
  int local = 0;
  free(&local);
  EXPECT_EQ(host.faults().protocolErrors().size(), 2u);
  // Two lists were asked for, but the empty one returned null and does not count as handed out.
  EXPECT_EQ(host.objectLists().handedOut(), 1u);
}

TEST(Distance, KnownDistancesInFeet) {
  HostStandIn host;
  auto distance = Service<host_abi::DistanceFn>(host, ServiceSlot::Distance);
  const double degreeFeet = kEarthRadiusFeet * std::numbers::pi / 180.0;  // about 365,221 ft
  struct Case {
    const char* what;
    GeoDegrees own, object;
    double feet;
  };
  const Case cases[] = {
      {"one degree of latitude", {47.0, 8.0}, {48.0, 8.0}, degreeFeet},
      {"one degree of longitude on the equator, east", {0.0, 10.0}, {0.0, 11.0}, degreeFeet},
      {"across the date line (179.5 E to 179.5 W)", {0.0, 179.5}, {0.0, -179.5}, degreeFeet},
      {"across the prime meridian (0.5 W to 0.5 E)", {0.0, -0.5}, {0.0, 0.5}, degreeFeet},
      {"one degree of longitude at 60 N: a little under the parallel's 182,610", {60.0, -5.0}, {60.0, -4.0}, 182609.0},
      {"same place", {12.0, -70.0}, {12.0, -70.0}, 0.0},
  };
  for (const Case& c : cases) {
    host_abi::OwnPosition own = HostPositionFromDegrees(c.own);
    // In the host convention 0.5 W is 1294200 and 0.5 E is 1800, so the prime meridian case
    // differs by 359 degrees in raw numbers although the points are one degree apart.
    host_abi::OwnPosition object = HostPositionFromDegrees(c.object);
    EXPECT_NEAR(distance(&own, &object), c.feet, 2.0) << c.what;
  }
  EXPECT_GT(degreeFeet, 364000.0);
  EXPECT_LT(degreeFeet, 366000.0);
}

TEST(Distance, ReadsTheNodesPositionRecordAndCanBeReplaced) {
  HostStandIn host;
  host.SetOwnPosition({50.0, 0.0});
  host.SetObjects({{{50.0, 0.0}}, {{51.0, 0.0}}});
  void* head = nullptr;
  Service<host_abi::GetObjectListFn>(host, ServiceSlot::GetObjectList)(&head);
  auto distance = Service<host_abi::DistanceFn>(host, ServiceSlot::Distance);
  host_abi::OwnPosition own = host.world().ownPosition;
  void* second = ReadNext(head);
  EXPECT_EQ(distance(&own, static_cast<unsigned char*>(head) + 232), 0.0);
  EXPECT_NEAR(distance(&own, static_cast<unsigned char*>(second) + 232), 365221.0, 2.0);
  // Node indexes are recorded from 0 here, whereas the rendered call log below numbers lists and
  // nodes from 1.
  EXPECT_EQ(host.objectLists().distanceNodes(), (std::vector<std::int32_t>{0, 1}));
  host.SetDistanceFunction(
      [](const host_abi::OwnPosition&, const host_abi::OwnPosition& object) { return object.latitude; });
  // The replacement returns the object's latitude, so the result proves which record was read: 51
  // degrees is 183600 arc-seconds, the value that the log line ends with.
  EXPECT_EQ(distance(&own, static_cast<unsigned char*>(second) + 232), 51.0 * 3600.0);
  EXPECT_EQ(host.calls().records().back().Render(), "svc 214 HostDistance(position, list#1.node#2+232) = 183600.00");
  Service<host_abi::FreeObjectListFn>(host, ServiceSlot::FreeObjectList)(head);
}

TEST(OwnVehicle, BlockPatternAndPositionInHostConvention) {
  HostStandIn host;
  host.SetOwnPosition({-33.5, -70.25});
  unsigned char vehicle[16] = {};
  host_abi::OwnPosition position{};
  Service<host_abi::GetOwnVehicleFn>(host, ServiceSlot::GetOwnVehicle)(vehicle);
  EXPECT_EQ(std::memcmp(vehicle, HostStandIn::kOwnVehiclePattern, 16), 0);
  EXPECT_EQ(Service<host_abi::GetVehiclePositionFn>(host, ServiceSlot::GetVehiclePosition)(vehicle, &position), 1);
  EXPECT_EQ(position.latitude, -33.5 * 3600.0);
  EXPECT_EQ(position.longitude, 1296000.0 - 70.25 * 3600.0);
  EXPECT_EQ(std::memcmp(position.extra, "EXTRA-08", 8), 0);
  EXPECT_TRUE(host.faults().protocolErrors().empty());

  // An all-zero block differs from the pattern that GetOwnVehicle wrote, so asking for its
  // position must add a protocol error.
  unsigned char stranger[16] = {};
  Service<host_abi::GetVehiclePositionFn>(host, ServiceSlot::GetVehiclePosition)(stranger, &position);
  EXPECT_EQ(host.faults().protocolErrors().size(), 1u);
}

}  // namespace
