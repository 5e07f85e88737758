// A flight along the coast of Cornwall and Devon: the map rebuilds once the
// vehicle has moved beyond the redraw threshold and, when the rebuild at the
// destination is complete, the coast stands where the data puts it around
// the new position. Traffic boxes come and go with the scans that the
// frame time starts every 5 seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "pixel_count.h"
#include "world_session.h"

namespace endtoend {
namespace {

using tolvern_host::GeoDegrees;
using tolvern_host::HostCanvas;

constexpr GeoDegrees kLandsEnd{50.07, -5.70};
constexpr GeoDegrees kStartBay{50.35, -3.55};
// Frame time: 0.25 s, or longer where the rebuild takes so few frames that
// the flight would end before two scans of the traffic.
constexpr double kShortestFrameSeconds = 0.25;
constexpr double kSecondsForTwoScans = 11.0;
constexpr double kMarkDistanceFeet = 151900.0;

// The route, frame by frame: `rebuild` frames at the start, as many flying
// (every one beyond the threshold from the one before), then at the end.
// A rebuild that starts in the first flying frame ends in the last one,
// so the next, the first at the end, starts a rebuild from scratch there.
GeoDegrees OwnAt(std::int32_t frame, std::int32_t rebuild) {
  if (frame < rebuild) {
    return kLandsEnd;
  }
  if (frame >= 2 * rebuild) {
    return kStartBay;
  }
  const double f = static_cast<double>(frame - rebuild + 1) / static_cast<double>(rebuild + 1);
  return GeoDegrees{kLandsEnd.latitude + f * (kStartBay.latitude - kLandsEnd.latitude),
                    kLandsEnd.longitude + f * (kStartBay.longitude - kLandsEnd.longitude)};
}

// Frames at which the scan timer, gathering frameSeconds a frame in single
// precision, passes 5 seconds.
std::vector<std::int32_t> ScanFrames(std::int32_t frameCount, double frameSeconds) {
  std::vector<std::int32_t> frames;
  float timer = 0.0F;
  for (std::int32_t f = 0; f < frameCount; ++f) {
    timer = static_cast<float>(static_cast<double>(timer) + frameSeconds);
    if (static_cast<double>(timer) > 5.0) {
      timer = 0.0F;
      frames.push_back(f);
    }
  }
  return frames;
}

struct Box {
  std::int32_t x, y;  // top left of the 3 by 3 ring
};

// The boxes a frame shows for the objects marked by the scan at `scanFrame`:
// offsets from the own position then, placed around the window centre.
std::vector<Box> BoxesFromScan(const std::vector<GeoDegrees>& objects, GeoDegrees own, double scale) {
  std::vector<Box> boxes;
  for (const GeoDegrees& object : objects) {
    if (tolvern_host::GreatCircleFeet(own, object) >= kMarkDistanceFeet) {
      continue;
    }
    const auto cx = static_cast<std::int32_t>(scale * (object.longitude - own.longitude) + 100.0);
    const auto cy = static_cast<std::int32_t>(scale * (own.latitude - object.latitude) + 100.0);
    if (cx - 1 > 20 && cx + 1 < 180 && cy - 1 > 20 && cy + 1 < 180) {
      boxes.push_back(Box{cx - 1, cy - 1});
    }
  }
  return boxes;
}

// All eight pixels of the ring in the symbol colour (or under a river or
// white line, drawn after the boxes).
bool ShowsBox(const HostCanvas& canvas, Box box) {
  for (std::int32_t dy = 0; dy <= 2; ++dy) {
    for (std::int32_t dx = 0; dx <= 2; ++dx) {
      if (dx == 1 && dy == 1) {
        continue;
      }
      const std::uint32_t colour = canvas.pixel(box.x + dx, box.y + dy);
      if (colour != kSymbol && colour != kRiver && colour != kWhite) {
        return false;
      }
    }
  }
  return true;
}

class CoastFlight : public WorldSession {};

TEST_F(CoastFlight, RebuildsOnTheWayAndFollowsTheCoast) {
  const std::int32_t rebuild = RebuildFrames();
  const std::int32_t lastFrame = 3 * rebuild;  // one frame after the rebuild at the end completes
  const double frameSeconds = std::max(kShortestFrameSeconds, kSecondsForTwoScans / lastFrame);
  const std::vector<std::int32_t> scans = ScanFrames(lastFrame + 1, frameSeconds);
  ASSERT_GE(scans.size(), 2U);

  // One object near the own position at each scan, offset so that no other
  // scan finds it within reach.
  const GeoDegrees offsets[] = {{0.26, 0.31}, {-0.21, -0.27}, {0.18, -0.33}, {-0.23, 0.29}};
  std::vector<GeoDegrees> objects;
  for (std::size_t k = 0; k < scans.size() && k < std::size(offsets); ++k) {
    const GeoDegrees own = OwnAt(scans[k], rebuild);
    objects.push_back(GeoDegrees{own.latitude + offsets[k].latitude, own.longitude + offsets[k].longitude});
  }
  std::vector<tolvern_host::HostObject> hostObjects;
  for (const GeoDegrees& o : objects) {
    hostObjects.push_back(tolvern_host::HostObject{o});
  }
  host.SetObjects(hostObjects);
  host.SetFrameTime(frameSeconds);
  const double scale = MapViewAt(tolvern_host::HostPositionFromDegrees(kLandsEnd)).scale;

  HostCanvas canvas;
  std::size_t coastAtArrival = 0;
  std::int32_t framesWithBoxes = 0;
  for (std::int32_t frame = 0; frame <= lastFrame; ++frame) {
    host.SetOwnPosition(OwnAt(frame, rebuild));
    Frame(canvas);
    ASSERT_TRUE(canvas.guardsIntact()) << "frame " << frame;

    // Boxes from the latest scan, none before the first; the boxes of the
    // scan before it are gone.
    std::int32_t latest = -1;
    std::int32_t before = -1;
    for (std::int32_t s : scans) {
      if (s <= frame) {
        before = latest;
        latest = s;
      }
    }
    const std::vector<Box> shown =
        latest < 0 ? std::vector<Box>{} : BoxesFromScan(objects, OwnAt(latest, rebuild), scale);
    for (const Box& box : shown) {
      EXPECT_TRUE(ShowsBox(canvas, box)) << "frame " << frame << ": no box at (" << box.x << ", " << box.y << ")";
    }
    framesWithBoxes += shown.empty() ? 0 : 1;
    const std::vector<Box> gone = latest < 0   ? BoxesFromScan(objects, OwnAt(scans[0], rebuild), scale)
                                  : before < 0 ? std::vector<Box>{}
                                               : BoxesFromScan(objects, OwnAt(before, rebuild), scale);
    for (const Box& box : gone) {
      bool alsoShown = false;
      for (const Box& s : shown) {
        alsoShown = alsoShown || (s.x == box.x && s.y == box.y);
      }
      if (!alsoShown) {
        EXPECT_FALSE(ShowsBox(canvas, box)) << "frame " << frame << ": stale box at (" << box.x << ", " << box.y << ")";
      }
    }

    if (frame == 2 * rebuild) {
      // The rebuild at the end has scanned one chunk.
      coastAtArrival = static_cast<std::size_t>(tolvern_test::CountPixels(canvas, kCoast));
    }
  }
  EXPECT_GE(framesWithBoxes, lastFrame / 2);

  // The last frame shows the set rebuilt entirely around the destination.
  const MapView view = View();
  const CoastCheck check = CheckCoastAgainstData(canvas, WorldCoast(), view);
  EXPECT_EQ(check.report, "");
  EXPECT_GE(check.expectedPoints, 200U);
  EXPECT_LT(coastAtArrival, check.coastPixels);
  // Some of those points lie beyond the box of the start, so only the
  // rebuilds on the way can have brought them in.
  const MapView start = MapViewAt(tolvern_host::HostPositionFromDegrees(kLandsEnd));
  std::size_t newPoints = 0;
  for (const GeoPoint& p : PointsSureToBeDrawn(WorldCoast(), view, 1.0 / view.scale)) {
    newPoints += p.x > start.xmax ? 1U : 0U;
  }
  EXPECT_GT(newPoints, 20U);
  EXPECT_TRUE(host.faults().trappedSlots().empty());
  EXPECT_TRUE(host.faults().protocolErrors().empty());
  EXPECT_EQ(host.objectLists().outstanding(), 0U);
}

}  // namespace
}  // namespace endtoend
