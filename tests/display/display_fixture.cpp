#include "display_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "canvas/primitives.h"
#include "display/map_frame.h"
#include "link/host_services.h"
#include "link/map_colours.h"
#include "link/plugin_init.h"

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvern-display-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) {
    path_ = pattern;
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) {
    std::filesystem::remove_all(path_, ignored);
  }
}

std::string TempFolder::Write(const std::string& name, const std::string& text) const {
  const std::filesystem::path full = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << text;
  return full.string();
}

namespace {

std::string Exact(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::string LineSetText(const std::vector<std::vector<GeoPoint>>& polylines, std::int32_t chunkCount,
                        std::int32_t redrawThreshold) {
  std::ostringstream out;
  out << polylines.size() << ' ' << chunkCount << ' ' << redrawThreshold << '\n';
  std::int32_t id = 0;
  for (const auto& points : polylines) {
    double minX = points.empty() ? 0.0 : points[0].x;
    double maxX = minX;
    double minY = points.empty() ? 0.0 : points[0].y;
    double maxY = minY;
    for (const GeoPoint& p : points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    out << id++ << ' ' << Exact(minX) << ' ' << Exact(minY) << ' ' << Exact(maxX) << ' ' << Exact(maxY) << ' '
        << points.size() << '\n';
    for (const GeoPoint& p : points) {
      out << Exact(p.x) << ' ' << Exact(p.y) << '\n';
    }
  }
  return out.str();
}

ExpectedPicture::ExpectedPicture(std::int32_t width, std::int32_t height)
    : width_(width),
      height_(height),
      memory_(static_cast<std::size_t>(width + 2 * kPad) * static_cast<std::size_t>(height + 2 * kPad), 0U) {
  canvas_ = Canvas{memory_.data(), width + 2 * kPad, height + 2 * kPad, width + 2 * kPad};
}

void ExpectedPicture::Line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour) {
  DrawLine(canvas_, x0 + kPad, y0 + kPad, x1 + kPad, y1 + kPad, colour);
}

void ExpectedPicture::Rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colour colour) {
  DrawRect(canvas_, x0 + kPad, y0 + kPad, x1 + kPad, y1 + kPad, colour);
}

void ExpectedPicture::Circle(std::int32_t cx, std::int32_t cy, std::int32_t radius, Colour colour) {
  DrawCircle(canvas_, cx + kPad, cy + kPad, radius, colour);
}

std::uint32_t ExpectedPicture::At(std::int32_t x, std::int32_t y) const {
  return memory_[static_cast<std::size_t>(y + kPad) * static_cast<std::size_t>(canvas_.pitch) +
                 static_cast<std::size_t>(x + kPad)];
}

void ExpectedPicture::CrossAndRings() {
  Line(95, 100, 105, 100, 0x00FF0000);
  Line(100, 95, 100, 105, 0x00FF0000);
  Circle(100, 100, 50, 0x00719780);
  Circle(100, 100, 25, 0x00719780);
}

void ExpectedPicture::CloseBoxAndTitleRule() {
  Line(180, 17, 180, 37, 0x00FFFFFF);
  Line(180, 37, 200, 37, 0x00FFFFFF);
  Line(180, 37, 200, 17, 0x00FFFFFF);
  Line(180, 17, 200, 37, 0x00FFFFFF);
  Line(0, 17, 200, 17, 0x00FFFFFF);
}

std::string CompareWithPicture(const tolvern_host::HostCanvas& canvas, const ExpectedPicture& picture) {
  std::ostringstream report;
  std::int32_t differences = 0;
  for (std::int32_t y = 0; y < canvas.height(); ++y) {
    for (std::int32_t x = 0; x < canvas.width(); ++x) {
      const std::uint32_t got = canvas.pixel(x, y);
      const std::uint32_t want = picture.At(x, y);
      if (got != want) {
        if (differences < 12) {
          char line[96];
          std::snprintf(line, sizeof line, "(%d, %d): got 0x%08X, want 0x%08X\n", static_cast<int>(x),
                        static_cast<int>(y), got, want);
          report << line;
        }
        ++differences;
      }
    }
  }
  if (differences > 0) {
    report << differences << " pixels differ\n";
  }
  return report.str();
}

ProjectedPoint Project(GeoPoint point, double centreLongitude, double centreLatitude, double scale) {
  return ProjectedPoint{100 + static_cast<std::int32_t>(std::trunc(scale * (point.x - centreLongitude))),
                        100 - static_cast<std::int32_t>(std::trunc(scale * (point.y - centreLatitude)))};
}

double ScaleAt(double rangeFactor) { return 100.0 / (rangeFactor + 0.004999999888241291); }

void DisplayTest::SetUp() {
  LinkHostServices(host.serviceTable(), 7);
  // Names, colours, font and overlay as DLLInit leaves them.
  InitialisePlugin(host.pluginRecord(), host.pluginInfo(), 0, PluginCallbacks{});
  host.clearLog();
}

void DisplayTest::TearDown() {
  display.reset();
  LinkHostServices(nullptr, 0);
}

MapDisplay& DisplayTest::MakeDisplay(const std::optional<std::string>& coastText,
                                     const std::optional<std::string>& riverText) {
  const std::string coast = coastText ? folder.Write("data/world_coast.dat", *coastText)
                                      : folder.path() + "/data/missing_coast.dat";
  const std::string river = riverText ? folder.Write("data/rivers.dat", *riverText)
                                      : folder.path() + "/data/missing_rivers.dat";
  display = std::make_unique<MapDisplay>(coast.c_str(), river.c_str());
  return *display;
}

std::int32_t DisplayTest::Frame(tolvern_host::HostCanvas& target) { return DrawMapFrame(*display, target.canvas()); }

std::vector<std::string> DisplayTest::ServiceNames() const {
  std::vector<std::string> names;
  for (const auto& record : host.log()) {
    if (record.kind == tolvern_host::CallKind::Service || record.kind == tolvern_host::CallKind::Trap) {
      names.push_back(record.name);
    }
  }
  return names;
}

void DisplayTest::WithoutHostDrawing() {
  host.emptySlot(host_abi::ServiceSlot::DrawText);
  host.emptySlot(host_abi::ServiceSlot::DrawImage);
  LinkHostServices(host.serviceTable(), 7);
}
