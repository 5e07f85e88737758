// A line-set file of arbitrary bytes, checked by linesetcheck and loaded by
// the plug-in's loader, which must agree on what loads: the set header's
// counts as the loader keeps them (polylines, chunks, chunk size, redraw
// threshold), and for every polyline the checker reads, its box bit for bit
// and its point count; records the checker does not reach are the loader's
// empty ones. The checker's report, with and without a cost model, and its
// --keys lines are made from every input, and so is a small picture with
// the cost map and the chunks' colours, so no exception escapes, its scan
// stays bounded by the file, and no coordinate makes the drawing leave
// the picture or loop.
//
// Both skip a UTF-8 byte-order mark at the start of the file
// (byte_order_mark.h): the loader is given the bytes as they came, so the
// checker's skipping of the mark is checked against the loader's own.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check_program.h"
#include "geodata/line_set/byte_order_mark.h"
#include "geodata/line_set/line_set.h"
#include "line_picture.h"
#include "line_set_check.h"
#include "scratch_file.h"

using linesetcheck::CheckLineSet;
using linesetcheck::DrawLinePicture;
using linesetcheck::FormatKeys;
using linesetcheck::FormatReport;
using linesetcheck::LineSetCheck;
using linesetcheck::LineSetFigures;
using linesetcheck::MapLayer;
using linesetcheck::PictureFile;
using linesetcheck::PictureRequest;
using linesetcheck::PictureSummary;
using linesetcheck::PolylineRecord;
using linesetcheck::RebuildCostModel;

namespace {

std::string g_path;

[[noreturn]] void Fail(const char* what, std::uint64_t checker, std::uint64_t loader) {
  std::fprintf(stderr, "fuzz_linesetcheck: %s (checker %llu, loader %llu)\n", what,
               static_cast<unsigned long long>(checker), static_cast<unsigned long long>(loader));
  std::abort();
}

void Same(const char* what, std::uint64_t checker, std::uint64_t loader) {
  if (checker != loader) Fail(what, checker, loader);
}

void SameBits(const char* what, double checker, double loader) {
  Same(what, std::bit_cast<std::uint64_t>(checker), std::bit_cast<std::uint64_t>(loader));
}

}  // namespace

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_path = MakeScratchFile("fuzz_linesetcheck", "lines.dat");
  if (g_path.empty()) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* const text = reinterpret_cast<const char*>(data);
  const LineSetCheck check = CheckLineSet(text, text + size);

  const std::size_t skipped = StartsWithByteOrderMark(text, text + size) ? kByteOrderMarkBytes : 0;
  std::FILE* file = std::fopen(g_path.c_str(), "wb");
  if (file == nullptr) Fail("cannot write the temporary file", 0, 0);
  if (size > 0 && std::fwrite(data, 1, size, file) != size) {
    Fail("short write", 0, 0);
  }
  std::fclose(file);
  const OwnedLineSet loadedFile(g_path.c_str());
  if (!loadedFile.loaded()) Fail("a readable file did not load", 0, 0);
  const LineSet& set = loadedFile.set();

  const LineSetFigures& figures = check.figures;
  // A file without a set header leaves the set's chunk settings as they
  // were; both hold no polyline.
  const bool hasSetHeader = size > skipped;
  // Without memory for its records the loader keeps none; the checker
  // still reports what the file announces.
  if (set.segments != nullptr || figures.segmentCount == 0) {
    Same("polyline count", figures.segmentCount, set.segmentCount);
    if (hasSetHeader) Same("chunk size", figures.chunkSize, set.chunkSize);
    if (check.polylines.size() > set.segmentCount) Fail("records beyond the loader's", check.polylines.size(), 0);
    for (std::uint32_t i = 0; i < set.segmentCount; ++i) {
      const LineSegment& loaded = set.segments[i];
      if (i >= check.polylines.size()) {
        Same("point count of a record the file does not reach", 0, loaded.pointCount);
        continue;
      }
      const PolylineRecord& record = check.polylines[i];
      SameBits("minX", record.minX, loaded.minX);
      SameBits("minY", record.minY, loaded.minY);
      SameBits("maxX", record.maxX, loaded.maxX);
      SameBits("maxY", record.maxY, loaded.maxY);
      // Without memory for a polyline's points the loader leaves it empty.
      if (loaded.points != nullptr || record.pointCount == 0) {
        Same("point count", record.pointCount, loaded.pointCount);
      }
    }
  }
  if (hasSetHeader) {
    Same("chunk count", figures.chunkCount, set.chunkCount);
    Same("redraw threshold", static_cast<std::uint32_t>(figures.redrawThreshold),
         static_cast<std::uint32_t>(set.redrawThreshold));
  }

  // Coarse cells keep a world-spanning box from making every run a scan of
  // a quarter of a million cells; the scan's code is the same.
  RebuildCostModel model;
  model.gridCellDeg = 5.0;
  model.stepNs = 1000.0;
  model.enteredLineNs = 300.0;
  model.releasedLineNs = 200.0;
  model.drawnEdgeNs = 50.0;
  model.frameBudgetMs = 2.0;
  const std::string report = FormatReport("f", check, 10, &model, "model") + FormatKeys("f", check, nullptr);
  if (report.find("\nstatus=") == std::string::npos) Fail("no status key", 0, 0);

  PictureRequest request;
  request.width = 96;
  request.cost = true;
  request.chunks = (size & 1) != 0;
  PictureSummary summary;
  std::string error;
  const PictureFile drawn{"f", MapLayer::kCoast, &check, &set};
  const tolvern_host::RgbImage image = DrawLinePicture({drawn}, request, &model, summary, error);
  if (!error.empty()) Fail("the picture was refused", 0, 0);
  Same("picture pixels", image.pixels.size(),
       static_cast<std::uint64_t>(summary.width) * static_cast<std::uint64_t>(summary.height));
  return 0;
}
