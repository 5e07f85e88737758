// A line-set file of 2 GiB and more opens on 32-bit Linux as it does on
// Windows: the file is made sparse, its line set at the start and holes
// after it, so that it takes no room on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "geodata/line_set/line_set.h"
#include "geodata_fixtures.h"

namespace {

TEST(LargeFile, ALineSetOfMoreThanTwoGibibytesLoads) {
  const std::string text =
      "2 1 30\n1 -5.2 50.1 -4.9 50.4 2\n-5.2 50.1\n-4.9 50.4\n0 10.0 53.5 10.5 53.5 1\n10.0 53.5\n";
  tolvern_test::TempFolder folder;
  const std::string path = folder.Write("large.dat", text);
  const int descriptor = open64(path.c_str(), O_WRONLY);
  ASSERT_GE(descriptor, 0);
  constexpr off64_t kSize = (off64_t{2} << 30) + 4096;
  const bool grown = ftruncate64(descriptor, kSize) == 0;
  close(descriptor);
  if (!grown) {
    GTEST_SKIP() << "this file system cannot hold a sparse file of " << kSize << " bytes";
  }
  const OwnedLineSet file(path.c_str());
  ASSERT_TRUE(file.loaded()) << "a file of 2 GiB and more opens";
  const LineSet& set = file.set();
  ASSERT_EQ(set.segmentCount, 2u);
  EXPECT_EQ(set.segments[0].pointCount, 2u);
  EXPECT_EQ(set.segments[0].points[1].x, -4.9);
  EXPECT_EQ(set.segments[1].pointCount, 1u);
  EXPECT_EQ(set.segments[1].points[0].y, 53.5);
}

}  // namespace
