// The coastline on the real world data: once the visible set is complete,
// the coast pixels stand where the data file and the projection put them,
// and a further frame with the vehicle standing still paints the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "world_session.h"

namespace endtoend {
namespace {

using tolvern_host::GeoDegrees;
using tolvern_host::HostCanvas;

struct Place {
  const char* name;
  const char* region;  // the world data around it
  GeoDegrees position;
  std::size_t leastPoints;  // data points sure to show there, at least
};

void PrintTo(const Place& value, std::ostream* out) { *out << value.name; }

class CoastOverPlace : public WorldSession, public ::testing::WithParamInterface<Place> {
 protected:
  CoastOverPlace() : WorldSession(GetParam().region) {}
};

TEST_P(CoastOverPlace, CoastPixelsStandWhereTheDataPutsThem) {
  const Place& place = GetParam();
  host.SetOwnPosition(place.position);
  HostCanvas canvas;
  Frames(RebuildFrames(), canvas);

  const CoastCheck check = CheckCoastAgainstData(canvas, WorldCoast(), View());
  EXPECT_EQ(check.report, "");
  EXPECT_GE(check.expectedPoints, place.leastPoints);
  EXPECT_GE(check.coastPixels, 2 * place.leastPoints);

  // Standing still: no rebuild, the same picture.
  const tolvern_host::RgbImage complete = canvas.image();
  Frame(canvas);
  EXPECT_TRUE(canvas.image().pixels == complete.pixels);
  EXPECT_TRUE(host.faults().trappedSlots().empty());
  EXPECT_TRUE(host.faults().protocolErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(World, CoastOverPlace,
                         ::testing::Values(
                             // West of Greenwich (host longitudes from 648000 on), north.
                             Place{"Cornwall", kCornwall, GeoDegrees{50.1, -5.4}, 200},
                             // East, south: the Cape and the coast either side of it.
                             Place{"CapeOfGoodHope", kCape, GeoDegrees{-34.2, 18.6}, 40},
                             // Many small islands.
                             Place{"Aegean", kAegean, GeoDegrees{37.5, 25.0}, 500},
                             // The view box reaches past 180 degrees east, where the data stops.
                             Place{"Fiji", kFiji, GeoDegrees{-17.8, 178.5}, 100}),
                         [](const ::testing::TestParamInfo<Place>& param) { return std::string(param.param.name); });

// Until the last chunk is scanned the frame shows part of the set: the
// lines of each partial frame are among those of the complete one, and
// each frame adds to the one before. (Rivers are drawn over the coast and
// rebuild alongside it, so the two colours are counted together.)
TEST_F(WorldSession, PartialRebuildFramesShowPartOfTheLines) {
  // The test data is made with several chunks; with one, every rebuild
  // would complete in its first frame and there would be nothing to check.
  ASSERT_GE(RebuildFrames(), 2) << "the test data's coast is one chunk";
  host.SetOwnPosition(GeoDegrees{50.1, -5.4});
  HostCanvas canvas;
  std::vector<tolvern_host::RgbImage> frames;
  for (std::int32_t f = 0; f < RebuildFrames(); ++f) {
    Frame(canvas);
    frames.push_back(canvas.image());
  }
  auto isLine = [](std::uint32_t colour) { return colour == kCoast || colour == kRiver; };
  std::vector<std::size_t> counts;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    std::size_t lines = 0;
    std::size_t notInNext = 0;
    const tolvern_host::RgbImage& next = frames[std::min(k + 1, frames.size() - 1)];
    for (std::size_t i = 0; i < frames[k].pixels.size(); ++i) {
      if (isLine(frames[k].pixels[i])) {
        ++lines;
        notInNext += isLine(next.pixels[i]) ? 0U : 1U;
      }
    }
    EXPECT_EQ(notInNext, 0U) << "frame " << k;
    counts.push_back(lines);
  }
  ASSERT_GE(counts.size(), 2U);
  EXPECT_LT(counts.front(), counts.back());
}

}  // namespace
}  // namespace endtoend
