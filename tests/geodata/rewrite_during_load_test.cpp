// A line-set file that another process rewrites in place, cuts short and
// empties while the layer loads it, again and again: every load ends, and
// what it holds comes from the text the reads met (the old file, the new
// one, a mix of the two at a read's edge, or either cut short), as the
// format's rules give it. With the file mapped, a cut made during a load
// raised SIGBUS on the next page the parser touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "geodata/rebuild/line_layer.h"
#include "geodata_fixtures.h"

namespace {

// `polylines` records of `points` points, every point (x, y), all lines
// of the same length in both sets so that any mix of their bytes still
// reads as lines of the form.
std::string LineSet(int polylines, int points, const char* point) {
  std::string text = std::to_string(polylines) + " 1 30\n";
  for (int k = 0; k < polylines; ++k) {
    text += std::to_string(100000 + k) + " 1.000000 1.000000 8.000000 9.000000 " + std::to_string(1000 + points) + "\n";
    for (int p = 0; p < 1000 + points; ++p) {
      text += point;
    }
  }
  return text;
}

void WriteAll(const std::string& path, const std::string& text) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (file < 0) {
    return;
  }
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(file, text.data() + done, text.size() - done);
    if (wrote <= 0) {
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  close(file);
}

// Ends the rewriting process however the test ends.
class StopsProcess {
 public:
  explicit StopsProcess(pid_t process) : process_(process) {}
  StopsProcess(const StopsProcess&) = delete;
  StopsProcess& operator=(const StopsProcess&) = delete;
  ~StopsProcess() {
    kill(process_, SIGKILL);
    waitpid(process_, nullptr, 0);
  }

 private:
  pid_t process_;
};

TEST(RewriteDuringLoad, EveryLoadEndsWithWhatTheReadsMet) {
  const std::string first = LineSet(60, 200, "1.500000 2.500000\n");
  const std::string second = LineSet(60, 200, "7.250000 8.750000\n");
  FixtureFile file(first);
  const std::string path = file.path();
  const pid_t parent = getpid();
  const pid_t rewriter = fork();
  ASSERT_GE(rewriter, 0);
  if (rewriter == 0) {
    // The rewriter dies with the test process, however that ends (a crash
    // or a kill skips StopsProcess); a parent gone before the request took
    // hold is seen at once.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
    for (;;) {
      WriteAll(path, second);
      if (truncate(path.c_str(), static_cast<off_t>(first.size() / 3)) != 0) _exit(1);
      WriteAll(path, first);
      if (truncate(path.c_str(), 0) != 0) _exit(1);
      WriteAll(path, first);
    }
  }
  const StopsProcess stop(rewriter);
  int partial = 0;
  int whole = 0;
  for (int load = 0; load < 60; ++load) {
    SCOPED_TRACE(load);
    const LineLayer layer(path.c_str());
    ASSERT_TRUE(layer.loaded);
    ASSERT_LE(layer.segmentCount, 60u);
    whole += layer.segmentCount == 60 && layer.segments[59].pointCount == 1200 ? 1 : 0;
    for (std::uint32_t k = 0; k < layer.segmentCount; ++k) {
      const LineSegment& s = layer.segments[k];
      ASSERT_LE(s.pointCount, 1200u);
      ASSERT_EQ(s.points == nullptr, s.pointCount == 0);
      partial += s.pointCount < 1200 ? 1 : 0;
      for (std::uint32_t p = 0; p < s.pointCount; ++p) {
        // Each coordinate is a digit mix of the two sets' or, for a
        // missing point or field of a text cut short, 0.0.
        const GeoPoint& point = s.points[p];
        const bool xFromText = point.x >= 1.0 && point.x < 8.0;
        const bool yFromText = point.y >= 2.0 && point.y < 9.0;
        ASSERT_TRUE((point.x == 0.0 && point.y == 0.0) || (xFromText && (yFromText || point.y == 0.0)))
            << point.x << " " << point.y;
      }
    }
  }
  RecordProperty("whole_loads", whole);
  RecordProperty("partial_records", partial);
}

}  // namespace
