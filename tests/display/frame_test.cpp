// One frame of the map: the order of host calls, caption, movement test,
// centre and view box, scan timer, traffic markers and the fixed symbols,
// on canvases of every kind.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "display/map_frame.h"
#include "display/map_window.h"
#include "display_fixture.h"
#include "link/host_services.h"

namespace {

using host_abi::ServiceSlot;
using tolvern_host::GeoDegrees;
using tolvern_host::HostCanvas;
using tolvern_host::HostObject;

// Expected in three places below: as the colour argument of the caption call, in the traffic boxes
// and in the two rings.
constexpr std::uint32_t kSymbol = 0x00719780;

// The own vehicle at 10 N, 20 E: arc-seconds that are whole degrees.
constexpr double kOwnLatitude = 36000.0;
// The host gives positions in arc-seconds, 3600 to a degree, so 72000 / 3600 = 20 and 36000 / 3600
// = 10 come out exact. The tests can then compare centres and box corners with EXPECT_EQ and need
// no tolerance.
constexpr double kOwnLongitude = 72000.0;

using MapFrame = DisplayTest;

TEST_F(MapFrame, HostCallsInOrderAndThePresentResultReturned) {
  MapDisplay& map = MakeDisplay();
  host.SetOwnPositionArcSeconds(kOwnLatitude, kOwnLongitude);
  host.SetObjects({HostObject{GeoDegrees{10.01, 20.0}}, HostObject{GeoDegrees{10.02, 20.0}}});
  // At 2 seconds a frame the timer holds 2, 4 and 6 after the three frames. Only the third sum is
  // above 5, so the first two frames must show the short call list.
  host.SetFrameTime(2.0);
  host.SetPresentResult(4711);
  EXPECT_EQ(Frame(), 4711);
  const std::vector<std::string> quiet{"HostGetOwnVehicle", "HostGetVehiclePosition", "HostDrawText",
                                       "HostFrameTime",     "HostDrawImage",          "HostPresentCanvas"};
  EXPECT_EQ(ServiceNames(), quiet);
  host.calls().Clear();
  Frame();
  EXPECT_EQ(ServiceNames(), quiet);
  host.calls().Clear();
  host.SetPresentResult(-2);
  EXPECT_EQ(Frame(), -2);  // 6 seconds gathered: a scan
  // The scan sits between reading the frame time and drawing the overlay. Each of the two objects
  // costs one distance call, and the list is freed before any further drawing call.
  EXPECT_EQ(ServiceNames(),
            (std::vector<std::string>{"HostGetOwnVehicle", "HostGetVehiclePosition", "HostDrawText", "HostFrameTime",
                                      "HostGetObjectList", "HostDistance", "HostDistance", "HostFreeObjectList",
                                      "HostDrawImage", "HostPresentCanvas"}));
  EXPECT_EQ(map.traffic.count, 2);
  EXPECT_EQ(host.objectLists().outstanding(), 0U);
  EXPECT_TRUE(host.faults().trappedSlots().empty());
}

TEST_F(MapFrame, HostCallArguments) {
  MapDisplay& map = MakeDisplay();
  Frame();
  const std::uint32_t canvasAddress = host.calls().CallsTo(ServiceSlot::PresentCanvas).at(0)->arguments.at(0).value;
  Canvas* const record = canvas.canvas();
  std::uint32_t expectedAddress;
  // The log keeps an argument as a 32-bit word, so four bytes of the pointer's own storage are
  // copied out to compare with it. The font and image buffers below are treated the same way.
  std::memcpy(&expectedAddress, &record, sizeof expectedAddress);
  EXPECT_EQ(canvasAddress, expectedAddress);

  const auto& text = host.calls().CallsTo(ServiceSlot::DrawText).at(0)->arguments;
  // This has to be an ASSERT: with fewer arguments the indexing below would read past the end of
  // the vector.
  ASSERT_EQ(text.size(), 6U);
  EXPECT_EQ(text[0].value, expectedAddress);
  EXPECT_EQ(static_cast<std::int32_t>(text[2].value), 30);
  EXPECT_EQ(static_cast<std::int32_t>(text[3].value), 160);
  EXPECT_EQ(text[4].value, kSymbol);
  EXPECT_EQ(text[5].text, "RANGE 150 NM");
  EXPECT_STREQ(map.state.caption, "RANGE 150 NM");

  const auto& image = host.calls().CallsTo(ServiceSlot::DrawImage).at(0)->arguments;
  ASSERT_EQ(image.size(), 5U);
  EXPECT_EQ(image[0].value, expectedAddress);
  EXPECT_EQ(image[2].value, 0U);
  EXPECT_EQ(image[3].value, 0U);
  EXPECT_EQ(image[4].value, 0U);
  // The font and overlay buffers are the ones loaded by name.
  const char* fontBuffer = host.resources().fonts.loads.at(0).buffer;
  const char* imageBuffer = host.resources().images.loads.at(0).buffer;
  std::uint32_t fontWord, imageWord;
  std::memcpy(&fontWord, &fontBuffer, sizeof fontWord);
  std::memcpy(&imageWord, &imageBuffer, sizeof imageWord);
  EXPECT_EQ(text[1].value, fontWord);
  EXPECT_EQ(image[1].value, imageWord);
  EXPECT_TRUE(host.faults().protocolErrors().empty());
}

TEST_F(MapFrame, CaptionAtEveryZoom) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  MapDisplay& map = MakeDisplay();
  // The factor starts at 5 and the caption shows 30 times it: 150, 75, 37.5, 18.75, 9.375 and
  // 4.6875, rounded to whole miles with leading zeros. 37.5 is an exact tie and goes to the even
  // 38. The seventh entry is the return to the widest range after the sixth click.
  const char* expected[] = {"RANGE 150 NM", "RANGE 075 NM", "RANGE 038 NM", "RANGE 019 NM",
                            "RANGE 009 NM", "RANGE 005 NM", "RANGE 150 NM"};
  for (const char* text : expected) {
    host.calls().Clear();
    Frame();
    char reference[128];
    // The expected text is first checked against the C library's own formatting of the current
    // factor, so a wrong table entry is told apart from a wrong caption in the frame.
    std::snprintf(reference, sizeof reference, "RANGE %03.0f NM", map.state.rangeFactor * 30.0);
    EXPECT_STREQ(reference, text);
    EXPECT_EQ(host.calls().CallsTo(ServiceSlot::DrawText).at(0)->arguments.at(5).text, text);
    // The click comes after the checks, so each pass sees the range set by the pass before it.
    HandleMouseClick(map, 1, 185, 40);
  }
}

TEST_F(MapFrame, ScaleAndViewBoxFollowTheRange) {
  MapDisplay& map = MakeDisplay();
  host.SetOwnPositionArcSeconds(kOwnLatitude, kOwnLongitude);
  Frame();
  // This is 100 / (5 + 0.005F), half the canvas width over the range plus a small margin. The
  // margin is a float widened to double, slightly under 0.005, and the last digits of the expected
  // value depend on that.
  EXPECT_EQ(map.state.scale, 19.98001998046612);
  EXPECT_EQ(map.state.centreLatitude, 10.0);
  EXPECT_EQ(map.state.centreLongitude, 20.0);
  // At range 5 the box reaches 4 degrees each way from the centre: 10 - 4 = 6 and 20 + 4 = 24.
  // After the zoom to 2.5 it reaches 2 degrees, which gives the 22 checked at the end.
  EXPECT_EQ(map.state.viewBox.lowCorner.latitude, 6.0);
  EXPECT_EQ(map.state.viewBox.lowCorner.longitude, 16.0);
  EXPECT_EQ(map.state.viewBox.highCorner.latitude, 14.0);
  EXPECT_EQ(map.state.viewBox.highCorner.longitude, 24.0);
  const unsigned char zeros[8] = {};
  // The corners are full position records, so the eight bytes after the coordinates must be zero
  // too. They are compared as bytes, whatever they would mean as a number.
  EXPECT_EQ(std::memcmp(map.state.viewBox.lowCorner.extra, zeros, 8), 0);
  EXPECT_EQ(std::memcmp(map.state.viewBox.highCorner.extra, zeros, 8), 0);
  // A zoom between frames is used by the next frame.
  HandleMouseClick(map, 1, 185, 40);
  Frame();
  EXPECT_EQ(map.state.scale, 100.0 / (2.5 + static_cast<double>(0.005F)));
  EXPECT_EQ(map.state.viewBox.highCorner.longitude, 22.0);
}

TEST_F(MapFrame, CentreLongitudeWrapsAt180Degrees) {
  MapDisplay& map = MakeDisplay();
  const struct {
    double hostLongitude;
    double centre;
  } cases[] = {
      // clang-format off
      {648000.0, -180.0},
      {647999.0, 179.99972222222223},
      {1295999.0, -0.0002777777777777778},
      {0.0, 0.0},
      {72000.0, 20.0},
      // clang-format on
  };
  for (const auto& c : cases) {
    host.SetOwnPositionArcSeconds(-3600.0, c.hostLongitude);
    Frame();
    // The result lies in -180 up to but not including 180, so 648000 arc-seconds gives -180. For
    // 1295999 the exact match with -1/3600 needs the turn taken off in arc-seconds, 1295999 -
    // 1296000 = -1, before dividing. Taking 360 from 359.99972... would leave a rounding error and
    // fail.
    EXPECT_EQ(map.state.centreLongitude, c.centre) << c.hostLongitude;
    EXPECT_EQ(map.state.centreLatitude, -1.0);
  }
}

TEST_F(MapFrame, MovementBeyondTheThresholdSetsBothFlags) {
  // Rivers missing: only movement and zoom touch the river flag.
  MapDisplay& map = MakeDisplay("0 1 30\n");
  // The threshold is the third number of the line-set header, here in a file with no polylines.
  ASSERT_EQ(map.state.redrawThreshold, 30);
  // Each difference is cut to a whole number toward zero and then compared by size with 30. So
  // 30.9 and -30.9 both count as 30 and stay, while 31 on either axis alone is enough to move.
  const struct {
    double dLat, dLon;
    bool moves;
  } cases[] = {
      {30.0, 30.0, false},    // exactly the threshold on both axes
      {31.0, 0.0, true},      // one more on latitude
      {0.0, 31.0, true},      // one more on longitude
      {30.9, 30.9, false},    // truncated before the test
      {-31.0, 0.0, true},     // negative by its size
      {0.0, -31.0, true},     //
      {-30.9, -30.0, false},  //
      {31.5, -40.0, true},    //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dLat << ", " << c.dLon);
    host.SetOwnPositionArcSeconds(kOwnLatitude, kOwnLongitude);
    // The reference position is set by hand, so the difference the frame sees is exactly dLat and
    // dLon and does not depend on the cases before.
    map.state.lastRedrawPosition = host.world().ownPosition;
    // With no river file nothing completes a river rebuild, so a flag once set would stay set and
    // hide the result of the next case.
    map.state.riverRebuild = 0;
    host.SetOwnPositionArcSeconds(kOwnLatitude + c.dLat, kOwnLongitude + c.dLon);
    Frame();
    EXPECT_EQ(map.state.riverRebuild, c.moves ? 1 : 0);
    EXPECT_EQ(map.state.riverProgress, 0.0);
    const host_abi::OwnPosition own = map.state.ownPosition;
    if (c.moves) {
      EXPECT_EQ(std::memcmp(&map.state.lastRedrawPosition, &own, sizeof own), 0) << "all 24 bytes copied";
    } else {
      // A small move leaves the reference where it was, so small moves add up: two steps of 20 the
      // same way are 40 from the reference, and the second one triggers.
      EXPECT_EQ(map.state.lastRedrawPosition.latitude, kOwnLatitude);
      EXPECT_EQ(map.state.lastRedrawPosition.longitude, kOwnLongitude);
    }
  }
}

TEST_F(MapFrame, FirstFrameFindsMovementAwayFromZero) {
  MapDisplay& map = MakeDisplay("0 1 30\n");
  // A new display starts with the rebuild flag set. It is cleared here so that a 1 later can come
  // only from movement.
  map.state.riverRebuild = 0;
  // The reference position starts at zero, and 20 and -30 are both within the threshold of 30. The
  // next position, 36000 and 72000, is far beyond it.
  host.SetOwnPositionArcSeconds(20.0, -30.0);
  Frame();
  EXPECT_EQ(map.state.riverRebuild, 0);
  host.SetOwnPositionArcSeconds(kOwnLatitude, kOwnLongitude);
  Frame();
  EXPECT_EQ(map.state.riverRebuild, 1);
}

// The frame on which the n-th scan starts, with a fixed frame time.
std::vector<int> ScanFrames(DisplayTest& test, MapDisplay& map, double frameTime, int frames) {
  test.host.SetFrameTime(frameTime);
  std::vector<int> scans;
  for (int frame = 1; frame <= frames; ++frame) {
    // The calls are counted before and after instead of clearing the log, so earlier entries stay
    // available to the caller. Frame numbers start at 1.
    const std::size_t before = test.host.calls().CallsTo(ServiceSlot::GetObjectList).size();
    DrawMapFrame(map, test.canvas.canvas());
    if (test.host.calls().CallsTo(ServiceSlot::GetObjectList).size() != before) {
      scans.push_back(frame);
    }
  }
  return scans;
}

TEST_F(MapFrame, ScanTimerNeedsMoreThanFiveSecondsAndDropsTheExcess) {
  MapDisplay& map = MakeDisplay();
  // 2.5 + 2.5 is exactly 5.0: no scan; 7.5 scans and starts again from 0.
  EXPECT_EQ(ScanFrames(*this, map, 2.5, 9), (std::vector<int>{3, 6, 9}));
  // The ninth frame was itself a scan, so the timer must be back at zero. Had the excess of 2.5
  // been carried over, the scans would have come on frames 3, 5, 7 and 9.
  EXPECT_EQ(map.state.scanTimer, 0.0F);
  MapDisplay& other = MakeDisplay();
  EXPECT_EQ(ScanFrames(*this, other, 4.0, 6), (std::vector<int>{2, 4, 6}));
  // A sum just above 5 that single precision stores as 5.0 does not scan.
  MapDisplay& third = MakeDisplay();
  // Neighbouring floats near 5 are about 0.0000005 apart, so the second sum is stored as exactly
  // 5. The test for more than 5 must therefore read the stored float and not the double sum.
  EXPECT_EQ(ScanFrames(*this, third, 2.5000000001, 3), (std::vector<int>{3}));
}

TEST_F(MapFrame, ScanTimerSumsInSinglePrecision) {
  // With 0.05 s frames the single-precision sum passes 5 on another frame
  // than a double-precision one would.
  int singleFrame = 0;
  int doubleFrame = 0;
  float single = 0.0F;
  double wide = 0.0;
  for (int frame = 1; singleFrame == 0 || doubleFrame == 0; ++frame) {
    // This follows the frame's own arithmetic: add in double, then round to float on every frame.
    // Rounding once at the end would give another sum.
    single = static_cast<float>(static_cast<double>(single) + 0.05);
    wide += 0.05;
    if (singleFrame == 0 && static_cast<double>(single) > 5.0) singleFrame = frame;
    if (doubleFrame == 0 && wide > 5.0) doubleFrame = frame;
  }
  // If both sums passed 5 on the same frame, the check below could not tell the two precisions
  // apart.
  ASSERT_NE(singleFrame, doubleFrame);
  MapDisplay& map = MakeDisplay();
  // One frame more than needed is run, to show that the scan comes neither early nor again on the
  // following frame.
  EXPECT_EQ(ScanFrames(*this, map, 0.05, singleFrame + 1), (std::vector<int>{singleFrame}));
}

TEST_F(MapFrame, ScanTimerSurvivesFrameTimesThatAreNotNumbers) {
  MapDisplay& map = MakeDisplay();
  host.overrides().SetReal(ServiceSlot::FrameTime, std::numeric_limits<double>::quiet_NaN());
  Frame();
  // A NaN left in the timer would stay through every later addition and never compare as more than
  // 5, so no scan would ever start again.
  EXPECT_EQ(map.state.scanTimer, 0.0F);
  host.overrides().SetReal(ServiceSlot::FrameTime, 1e300);  // beyond the float range: a scan, no overflow
  const std::size_t before = host.calls().CallsTo(ServiceSlot::GetObjectList).size();
  Frame();
  EXPECT_EQ(host.calls().CallsTo(ServiceSlot::GetObjectList).size(), before + 1);
  host.overrides().Clear(ServiceSlot::FrameTime);
  // The huge frame time has left the timer at zero, so the usual rhythm returns: 2.5, 5.0, then a
  // scan at 7.5.
  EXPECT_EQ(ScanFrames(*this, map, 2.5, 3), (std::vector<int>{3}));
}

// Distances handed out in call order, for the scans of one test.
class ScriptedDistances {
 public:
  explicit ScriptedDistances(std::vector<double> distances) : distances_(std::move(distances)) {}
  double operator()(const host_abi::OwnPosition&, const host_abi::OwnPosition&) {
    // The positions are ignored and only the order of calls counts. Once the script is used up the
    // answer is 1e9, far above the marker limit, so an unplanned call cannot add a marker.
    return next_ < distances_.size() ? distances_[next_++] : 1e9;
  }

 private:
  std::vector<double> distances_;
  std::size_t next_ = 0;
};

void ScanOnNextFrame(DisplayTest& test) {
  // 5.5 passes the limit in one frame even from a timer at zero. The time is then set to 0 so that
  // later frames keep the markers found here. The display is dereferenced, so MakeDisplay must
  // have been called first.
  test.host.SetFrameTime(5.5);
  DrawMapFrame(*test.display, test.canvas.canvas());
  test.host.SetFrameTime(0.0);
}

TEST_F(MapFrame, MarksObjectsBelowTheDistanceLimitInListOrder) {
  MapDisplay& map = MakeDisplay();
  host.SetOwnPositionArcSeconds(kOwnLatitude, kOwnLongitude);
  host.SetObjects(
      {HostObject{GeoDegrees{10.5, 20.25}}, HostObject{GeoDegrees{9.0, 21.0}}, HostObject{GeoDegrees{11.0, 19.5}}});
  // The limit itself is excluded: the largest double below 151900 is marked, 151900 is not, and 0
  // is. Markers 0 and 1 thus come from objects 0 and 2, with latitude offsets 10 - 10.5 = -0.5 and
  // 10 - 11 = -1.
  host.SetDistanceFunction(ScriptedDistances({std::nextafter(151900.0, 0.0), 151900.0, 0.0}));
  ScanOnNextFrame(*this);
  ASSERT_EQ(map.traffic.count, 2);
  EXPECT_NEAR(map.traffic.markers[0].latitudeOffset, -0.5, 1e-9);  // north: negative, drawn above
  EXPECT_NEAR(map.traffic.markers[0].longitudeOffset, 0.25, 1e-9);
  EXPECT_NEAR(map.traffic.markers[1].latitudeOffset, -1.0, 1e-9);
  EXPECT_NEAR(map.traffic.markers[1].longitudeOffset, -0.5, 1e-9);
  // Each distance was asked for the node's position record, own first.
  EXPECT_EQ(host.objectLists().distanceNodes(), (std::vector<std::int32_t>{0, 1, 2}));
  const auto distance = host.calls().CallsTo(ServiceSlot::Distance).at(0);
  EXPECT_NE(distance->arguments.at(1).symbol.find("+232"), std::string::npos) << distance->Render();
}

TEST_F(MapFrame, StopsAtTenMarkersWithoutLookingFurther) {
  MapDisplay& map = MakeDisplay();
  host.SetOwnPositionArcSeconds(kOwnLatitude, kOwnLongitude);
  std::vector<HostObject> objects;
  for (int i = 0; i < 14; ++i) {
    objects.push_back(HostObject{GeoDegrees{10.0 + 0.01 * i, 20.0}});
  }
  host.SetObjects(objects);
  // Two far objects first: they take no slot.
  host.SetDistanceFunction(ScriptedDistances({2e5, 2e5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  ScanOnNextFrame(*this);
  EXPECT_EQ(map.traffic.count, 10);
  // Nodes 0 and 1 are too far, nodes 2 to 11 fill the ten places, and nodes 12 and 13 are never
  // asked about. The last marker is object 11, at 10 - 10.11 = -0.11.
  EXPECT_EQ(host.objectLists().distanceNodes(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_NEAR(map.traffic.markers[0].latitudeOffset, -0.02, 1e-9);
  EXPECT_NEAR(map.traffic.markers[9].latitudeOffset, -0.11, 1e-9);
  // Leaving the walk early must still give the list back to the host.
  EXPECT_EQ(host.objectLists().outstanding(), 0U);
}

TEST_F(MapFrame, AnEmptyListIsHandedBackAsNullAndClearsTheMarkers) {
  MapDisplay& map = MakeDisplay();
  host.SetObjects({HostObject{GeoDegrees{0.0, 0.0}}});
  host.SetDistanceFunction([](const host_abi::OwnPosition&, const host_abi::OwnPosition&) { return 0.0; });
  ScanOnNextFrame(*this);
  // There must be a marker first, or the zero after the second scan would not show that the old
  // one was removed.
  ASSERT_EQ(map.traffic.count, 1);
  host.SetObjects({});
  host.calls().Clear();
  ScanOnNextFrame(*this);
  EXPECT_EQ(map.traffic.count, 0);
  const auto frees = host.calls().CallsTo(ServiceSlot::FreeObjectList);
  ASSERT_EQ(frees.size(), 1U);
  EXPECT_EQ(frees[0]->arguments.at(0).value, 0U);
  EXPECT_TRUE(host.calls().CallsTo(ServiceSlot::Distance).empty());
}

// Degrees for an object whose marker centre lands on pixel (cx, cy) at
// range 5 around the own vehicle at 10 N, 20 E: the middle of that pixel.
GeoDegrees ObjectAtPixel(std::int32_t cx, std::int32_t cy) {
  const double scale = ScaleAt(5.0);
  // This inverts the frame's projection. Rows grow downwards while latitude grows north, hence the
  // minus sign. The added 0.5 aims at the middle of the pixel, so small rounding errors cannot
  // move it to a neighbour. Pixel (22, 60) gives about 11.977 N, 16.121 E.
  return GeoDegrees{10.0 - (cy + 0.5 - 100.0) / scale, 20.0 + (cx + 0.5 - 100.0) / scale};
}

TEST_F(MapFrame, FixedSymbolsAndTrafficBoxesPixelForPixel) {
  WithoutHostDrawing();
  MapDisplay& map = MakeDisplay();
  host.SetOwnPositionArcSeconds(kOwnLatitude, kOwnLongitude);
  struct Box {
    std::int32_t cx, cy;
    bool drawn;
  };
  // A box is drawn when its centre lies in 22 to 178 on both axes. Each limit is tried just inside
  // and just outside, with the other coordinate well within range, so that one edge is tested at a
  // time.
  const Box boxes[] = {
      // clang-format off
      // columns
      {22, 60, true},
      {21, 70, false},
      {178, 60, true},
      {179, 70, false},
      // rows
      {60, 22, true},
      {70, 21, false},
      {60, 178, true},
      {70, 179, false},
      {100, 100, true},  // the own position
      {-5000, 100, false},
      // clang-format on
  };
  std::vector<HostObject> objects;
  for (const Box& b : boxes) {
    objects.push_back(HostObject{ObjectAtPixel(b.cx, b.cy)});
  }
  host.SetObjects(objects);
  host.SetDistanceFunction([](const host_abi::OwnPosition&, const host_abi::OwnPosition&) { return 1.0; });
  ScanOnNextFrame(*this);
  // All ten objects take a marker, the undrawn ones too: the scan goes by distance alone, and the
  // position on the canvas is judged when drawing.
  ASSERT_EQ(map.traffic.count, 10);

  ExpectedPicture picture;
  picture.CrossAndRings();
  for (const Box& b : boxes) {
    if (b.drawn) {
      // The box is an outline of 3 by 3 pixels. Its middle keeps what was there before, which is
      // why the own position still shows the cross colour at (100, 100).
      picture.Rect(b.cx - 1, b.cy - 1, b.cx + 1, b.cy + 1, kSymbol);
    }
  }
  picture.CloseBoxAndTitleRule();
  EXPECT_EQ(CompareWithPicture(canvas, picture), "");
  EXPECT_TRUE(canvas.guardsIntact());

  // A few pixels by hand: the cross arms, the rings' tops, the box of the
  // own position over the cross, the close box corners and diagonals.
  EXPECT_EQ(canvas.pixel(95, 100), 0x00FF0000U);
  EXPECT_EQ(canvas.pixel(105, 100), 0x00FF0000U);
  EXPECT_EQ(canvas.pixel(100, 95), 0x00FF0000U);
  EXPECT_EQ(canvas.pixel(100, 100), 0x00FF0000U);
  EXPECT_EQ(canvas.pixel(101, 100), kSymbol);
  EXPECT_EQ(canvas.pixel(99, 99), kSymbol);
  EXPECT_EQ(canvas.pixel(100, 50), kSymbol);
  EXPECT_EQ(canvas.pixel(100, 75), kSymbol);
  EXPECT_EQ(canvas.pixel(0, 17), 0x00FFFFFFU);
  EXPECT_EQ(canvas.pixel(199, 17), 0x00FFFFFFU);
  EXPECT_EQ(canvas.pixel(199, 37), 0x00FFFFFFU);
  EXPECT_EQ(canvas.pixel(199, 18), 0x00FFFFFFU);
  EXPECT_EQ(canvas.pixel(181, 18), 0x00FFFFFFU);
  EXPECT_EQ(canvas.pixel(180, 30), 0x00FFFFFFU);
  EXPECT_EQ(canvas.pixel(190, 27), 0x00FFFFFFU);
  EXPECT_EQ(canvas.pixel(21, 59), kSymbol);
  EXPECT_EQ(canvas.pixel(22, 60), 0U);
  // This would be the upper left corner of the box centred on (21, 70), which is one column too
  // far left to be drawn.
  EXPECT_EQ(canvas.pixel(20, 69), 0U);
}

TEST_F(MapFrame, SmallerCanvasGetsExactlyTheSamePixelsWhereTheyFit) {
  WithoutHostDrawing();
  MapDisplay& map = MakeDisplay();
  host.SetOwnPositionArcSeconds(kOwnLatitude, kOwnLongitude);
  host.SetObjects({HostObject{ObjectAtPixel(60, 60)}, HostObject{ObjectAtPixel(98, 150)}});
  host.SetDistanceFunction([](const host_abi::OwnPosition&, const host_abi::OwnPosition&) { return 1.0; });
  // The markers are gathered once on the full canvas. The frame time is 0 afterwards, so the small
  // canvases below draw the same two markers without a new scan.
  ScanOnNextFrame(*this);
  ASSERT_EQ(map.traffic.count, 2);

  // The sizes cut through the symbols: 100 x 100 ends just before the centre at (100, 100), 99 x
  // 151 loses the last column and row of the second box, 1 x 1 leaves a single pixel, and 200 x 18
  // keeps the title rule on its last row, 17.
  for (const auto& size : {std::pair{100, 100}, std::pair{99, 151}, std::pair{1, 1}, std::pair{200, 18}}) {
    SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
    HostCanvas small(size.first, size.second);
    Frame(small);
    EXPECT_TRUE(small.guardsIntact());
    ExpectedPicture picture(size.first, size.second);
    picture.CrossAndRings();
    picture.Rect(59, 59, 61, 61, kSymbol);
    picture.Rect(97, 149, 99, 151, kSymbol);
    picture.CloseBoxAndTitleRule();
    EXPECT_EQ(CompareWithPicture(small, picture), "");
  }
}

TEST_F(MapFrame, CanvasWithoutPixelsOrWithoutRecordIsNotWritten) {
  MapDisplay& map = MakeDisplay();
  host.SetObjects({HostObject{GeoDegrees{0.01, 0.01}}});
  host.SetDistanceFunction([](const host_abi::OwnPosition&, const host_abi::OwnPosition&) { return 1.0; });
  // With 6 seconds a frame, every frame in this test scans, including those that have nothing to
  // draw on.
  host.SetFrameTime(6.0);
  HostCanvas noPixels(200, 200, 0, true);
  host.SetPresentResult(9);
  EXPECT_EQ(Frame(noPixels), 9);
  EXPECT_TRUE(noPixels.guardsIntact());
  // The scan does not depend on having pixels, so the marker is found even though nothing can be
  // drawn.
  EXPECT_EQ(map.traffic.count, 1);
  host.calls().Clear();
  // Without a canvas record the frame still asks the host to draw its text
  // and overlay on it and to present it, null as it came: three host rules
  // broken on purpose, which the check at the end expects.
  BreaksHostRulesOnPurpose({"HostDrawText with a null canvas, font name or text",
                            "HostDrawImage with a null canvas or image name", "HostPresentCanvas with a null canvas"});
  EXPECT_EQ(DrawMapFrame(map, nullptr), 9);
  const auto present = host.calls().CallsTo(ServiceSlot::PresentCanvas);
  ASSERT_EQ(present.size(), 1U);
  EXPECT_EQ(present[0]->arguments.at(0).value, 0U);
}

TEST_F(MapFrame, PositionsThatAreNotNumbersOrHugeDrawOnlyTheFixedSymbols) {
  WithoutHostDrawing();
  // A coast line near the vehicle's usual place.
  MakeDisplay(LineSetText(1, 30, PolylinesThrough({{{19.0, 10.0}, {21.0, 10.5}}})));
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ExpectedPicture fixed;
  fixed.CrossAndRings();
  fixed.CloseBoxAndTitleRule();
  // Besides NaN and infinity there are finite values beyond the 32-bit integer range, such as 3e9
  // and 4e9. A difference of that size cannot simply be converted to an integer for the movement
  // test.
  const std::pair<double, double> positions[] = {
      // clang-format off
      {nan, nan},
      {nan, 72000.0},
      {36000.0, nan},
      {inf, -inf},
      {1e300, 1e300},
      {-1e300, 3e9},
      {4e9, -4e9},
      // clang-format on
  };
  for (const auto& position : positions) {
    SCOPED_TRACE(testing::Message() << position.first << ", " << position.second);
    host.SetOwnPositionArcSeconds(position.first, position.second);
    host.SetObjects({HostObject{GeoDegrees{10.0, 20.0}}, HostObject{GeoDegrees{nan, inf}}});
    host.SetDistanceFunction([](const host_abi::OwnPosition&, const host_abi::OwnPosition&) { return 1.0; });
    // The single coast chunk is finished in one frame, which clears the flag. Setting it again
    // makes every position go through the rebuild with its own view box.
    display->state.coastRebuild = 1;
    display->state.coastProgress = 0.0;
    ScanOnNextFrame(*this);
    // A second frame, with no time added, draws again from the coast lines and markers that the
    // first one left behind.
    Frame();
    EXPECT_TRUE(canvas.guardsIntact());
    EXPECT_EQ(CompareWithPicture(canvas, fixed), "");
  }
  // A distance that is not a number marks nothing.
  host.SetOwnPositionArcSeconds(36000.0, 72000.0);
  host.SetDistanceFunction([nan](const host_abi::OwnPosition&, const host_abi::OwnPosition&) { return nan; });
  ScanOnNextFrame(*this);
  // NaN compares false with the distance limit, so the object is passed over. The scan also starts
  // its count afresh, so markers from the loop above do not remain.
  EXPECT_EQ(display->traffic.count, 0);
}

}  // namespace
