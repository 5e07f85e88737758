// The whole plug-in, driven through the host stand-in by a fuzzed sequence
// of host events: keys, clicks anywhere, frames at any own position (NaN,
// infinities, huge values) with any frame time, traffic at any position and
// distance, window data calls with any codes, the host closing windows on
// its own, failing or missing host services, DLLKill in the middle with
// callbacks after it, and canvases of any size, pitch or none at all.
//
// The shipped shared library is loaded once, with PluginModule, from a
// fixture data folder, exactly as the host loads it: its static objects are
// built at load and the library cannot be unloaded under libFuzzer (the
// coverage counters it registered would dangle). Its state therefore
// outlives each input; every input starts by driving that state to the same
// point through the callbacks (window closed, widest range, rebuilds
// finished at a fixed position, traffic timer reset), so that an input
// replays the same way on its own.
//
// Checked after every frame and at the end of each input: no write outside
// a canvas (guard words around the pixels and in the row padding), none
// outside the PluginRecord (words other than the six callback words keep
// their sentinel) or the PluginInfo (bytes past its fields), nor around the
// window data words; no call of a service slot the plug-in does not use;
// every object list handed back; and, in a session without injected
// failures or calls after DLLKill, no protocol error at the host.
#include <fuzzer/FuzzedDataProvider.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "geodesy.h"
#include "host_canvas.h"
#include "host_stand_in.h"
#include "link/host_abi.h"
#include "plugin_module.h"

#ifndef TOLVERN_PLUGIN_PATH
#error "TOLVERN_PLUGIN_PATH names the built plug-in library"
#endif

namespace {

using host_abi::ServiceSlot;
using tolvern_host::GeoDegrees;
using tolvern_host::HostCanvas;
using tolvern_host::HostObject;
using tolvern_host::HostRecords;
using tolvern_host::HostStandIn;

constexpr std::int32_t kReferenceNumber = 7;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

tolvern_host::PluginModule* g_module = nullptr;
std::string g_folder;     // holds data/ and resources/
std::string g_resources;  // the stand-in's font and a small overlay image

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "fuzz_plugin_host: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

// ---- the fixture data folder

// Coast: eleven polylines in three chunks around the fixed position
// (47 N, 8 E), the origin, the date line and the poles, with the awkward
// ones among them (no point, one point, a point at (0, 0), vertical and
// horizontal runs, one across the whole world, and two with coordinates
// far beyond the globe that the projection must still place safely).
constexpr const char* kCoast =
    "11 3 30\n"
    "0 7.0 46.5 9.0 47.6 4\n7.0 46.5\n8.0 47.6\n8.5 46.9\n9.0 47.1\n"
    "1 -170.0 -80.0 170.0 80.0 3\n-170.0 -80.0\n0.5 0.5\n170.0 80.0\n"
    "2 7.9 46.9 8.1 47.1 0\n"
    "3 8.0 47.0 8.0 47.0 1\n8.0 47.0\n"
    "4 -0.5 -0.5 0.5 0.5 3\n-0.5 -0.5\n0.0 0.0\n0.5 0.5\n"
    "5 179.5 -1.0 180.0 1.0 2\n179.5 -1.0\n180.0 1.0\n"
    "6 8.0 40.0 8.0 50.0 2\n8.0 40.0\n8.0 50.0\n"
    "7 0.0 47.0 20.0 47.0 2\n0.0 47.0\n20.0 47.0\n"
    "8 -180.0 89.0 180.0 90.0 3\n-180.0 89.0\n0.0 90.0\n180.0 89.5\n"
    "9 -1e300 -1e300 1e300 1e300 4\n-1e300 -1e300\n8.0 47.0\n1e300 1e300\n1e-300 -1e-300\n"
    "10 -1e999 -5e30 1e999 5e30 3\n-1e999 47.0\n8.0 5e30\n1e999 -5e30\n";
// Rivers: four polylines in two chunks.
constexpr const char* kRivers =
    "4 2 99\n"
    "0 7.5 46.8 8.6 47.3 3\n7.5 46.8\n8.0 47.0\n8.6 47.3\n"
    "1 -1.0 -1.0 1.0 1.0 2\n-1.0 1.0\n1.0 -1.0\n"
    "2 -179.9 -0.1 -179.0 0.1 2\n-179.9 -0.1\n-179.0 0.1\n"
    "3 8.2 47.2 8.2 47.2 1\n8.2 47.2\n";

void WriteFile(const std::string& path, const char* text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot write", path);
  std::fputs(text, file);
  std::fclose(file);
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return false;
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, n, out);
  std::fclose(in);
  return std::fclose(out) == 0;
}

// The overlay image the stand-in draws on every frame: an 8 by 8 frame
// instead of the 200 by 200 bezel, which would cost more than the whole
// plug-in frame.
constexpr const char* kSmallOverlay =
    "P1\n8 8\n11111111\n10000001\n10000001\n10000001\n10000001\n10000001\n10000001\n11111111\n";

void RemoveFixture() {
  for (const char* file :
       {"/data/world_coast.dat", "/data/rivers.dat", "/resources/FTTINY7.RAW", "/resources/BEZL_W_10.PBM"}) {
    std::remove((g_folder + file).c_str());
  }
  rmdir((g_folder + "/data").c_str());
  rmdir((g_folder + "/resources").c_str());
  rmdir(g_folder.c_str());
}

// ---- positions, in the host's arc-seconds

// The host position of a place, longitude east positive in degrees.
host_abi::OwnPosition Place(double latitude, double longitude) {
  return tolvern_host::HostPositionFromDegrees(GeoDegrees{latitude, longitude});
}

const host_abi::OwnPosition kHome = Place(47.0, 8.0);  // where every input starts
const host_abi::OwnPosition kAway1 = Place(-30.0, 100.0);
const host_abi::OwnPosition kAway2 = Place(30.0, -60.0);

double ConsumeSpecial(FuzzedDataProvider& input) {
  constexpr double kValues[] = {kNaN,
                                kInf,
                                -kInf,
                                0.0,
                                -0.0,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(),
                                2147483648.0,
                                -2147483649.0,
                                647999.0,
                                648000.0,
                                1295999.0,
                                1296000.0,
                                324000.0,
                                -324000.0};
  return kValues[input.ConsumeIntegral<std::uint8_t>() % std::size(kValues)];
}

void ConsumePosition(FuzzedDataProvider& input, double& latitude, double& longitude) {
  switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0:  // near home, in steps of a few arc-seconds, so movement tests trip or not
      latitude = kHome.latitude + static_cast<double>(input.ConsumeIntegral<std::int16_t>()) * 3.0;
      longitude = kHome.longitude + static_cast<double>(input.ConsumeIntegral<std::int16_t>()) * 3.0;
      return;
    case 1: {  // near another anchor: the origin, the seam, the poles
      constexpr double kAnchors[][2] = {{0.0, 0.0},      {0.0, 647999.0},  {0.0, 648000.0},  {0.0, 1295999.0},
                                        {324000.0, 0.0}, {-324000.0, 0.0}, {0.0, 1296000.0}, {0.0, -1.0}};
      const auto& anchor = kAnchors[input.ConsumeIntegral<std::uint8_t>() % std::size(kAnchors)];
      latitude = anchor[0] + static_cast<double>(input.ConsumeIntegral<std::int8_t>()) * 60.0;
      longitude = anchor[1] + static_cast<double>(input.ConsumeIntegral<std::int8_t>()) * 60.0;
      return;
    }
    case 2:
      latitude = ConsumeSpecial(input);
      longitude = ConsumeSpecial(input);
      return;
    case 3:
      latitude = input.ConsumeFloatingPoint<double>();
      longitude = input.ConsumeFloatingPoint<double>();
      return;
    default:
      latitude = input.ConsumeFloatingPointInRange(-400000.0, 400000.0);
      longitude = input.ConsumeFloatingPointInRange(-10000.0, 1400000.0);
      return;
  }
}

double ConsumeReal(FuzzedDataProvider& input, double usualLow, double usualHigh) {
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return ConsumeSpecial(input);
    case 1:
      return input.ConsumeFloatingPoint<double>();
    default:
      return input.ConsumeFloatingPointInRange(usualLow, usualHigh);
  }
}

std::int32_t ConsumeCoordinate(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return input.ConsumeIntegral<std::int32_t>();
    case 1: {  // the close box, the zoom band and their edges
      constexpr std::int32_t kValues[] = {17,
                                          30,
                                          31,
                                          36,
                                          37,
                                          48,
                                          49,
                                          179,
                                          180,
                                          181,
                                          200,
                                          201,
                                          0,
                                          -1,
                                          std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()};
      return kValues[input.ConsumeIntegral<std::uint8_t>() % std::size(kValues)];
    }
    default:
      return input.ConsumeIntegralInRange(-10, 260);
  }
}

// ---- canvases

// A canvas the frame may be handed: pixel memory of a proper shape between
// guard words, or a record with no pixel memory and whatever sizes it
// claims. The words of a row beyond `width` belong to the canvas too, and
// ClearCanvas zeroes them; nothing else may touch them, so they start as
// guard words and may only become 0.
struct FrameCanvas {
  static constexpr std::uint32_t kGuard = 0xDEADBEEF;
  static constexpr std::size_t kGuardWords = 256;
  std::vector<std::uint32_t> words;
  Canvas record{};
  Canvas made{};

  FrameCanvas(std::int32_t width, std::int32_t height, std::int32_t pitch) {
    const std::size_t pixels = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    words.assign(pixels + 2 * kGuardWords, kGuard);
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) words[Index(pitch, x, y)] = 0;
    }
    record = Canvas{words.data() + kGuardWords, width, height, pitch};
    made = record;
  }
  explicit FrameCanvas(const Canvas& bare) : record(bare), made(bare) {}

  static std::size_t Index(std::int32_t pitch, std::int32_t x, std::int32_t y) {
    return kGuardWords + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x);
  }

  void Check() const {
    const std::string shape =
        std::to_string(made.width) + "x" + std::to_string(made.height) + " pitch " + std::to_string(made.pitch);
    if (record.pixels != made.pixels || record.width != made.width || record.height != made.height ||
        record.pitch != made.pitch) {
      Fail("the canvas record was changed", shape);
    }
    if (words.empty()) return;
    for (std::size_t i = 0; i < kGuardWords; ++i) {
      if (words[i] != kGuard)
        Fail("write before the canvas pixels", shape + ", word -" + std::to_string(kGuardWords - i));
      if (words[words.size() - 1 - i] != kGuard)
        Fail("write after the canvas pixels", shape + ", " + std::to_string(i) + " words past");
    }
    for (std::int32_t y = 0; y < made.height; ++y) {
      for (std::int32_t x = made.width; x < made.pitch; ++x) {
        const std::uint32_t word = words[Index(made.pitch, x, y)];
        if (word != kGuard && word != 0) {
          Fail("write into the row padding", shape + ", x " + std::to_string(x) + " y " + std::to_string(y));
        }
      }
    }
  }
};

std::unique_ptr<FrameCanvas> ConsumeCanvas(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:  // the window's own size, sometimes with padding
      return std::make_unique<FrameCanvas>(200, 200, 200 + input.ConsumeIntegralInRange(0, 3) * 8);
    case 1:
    case 2: {
      const std::int32_t width = input.ConsumeIntegralInRange(0, 260);
      const std::int32_t height = input.ConsumeIntegralInRange(0, 260);
      return std::make_unique<FrameCanvas>(width, height, width + input.ConsumeIntegralInRange(0, 9));
    }
    default:
      // No pixel memory. The stand-in's present service copies every
      // canvas into a picture of the claimed size, which would cost more
      // than the frame, so the sizes stay near the window's; the pitch may
      // be anything.
      return std::make_unique<FrameCanvas>(Canvas{nullptr, input.ConsumeIntegralInRange(-8, 300),
                                                  input.ConsumeIntegralInRange(-8, 300),
                                                  input.ConsumeIntegral<std::int32_t>()});
  }
}

// A host-owned word with guards on both sides, for MapWindowDataCreate
// and MapWindowDataRelease.
struct GuardedWord {
  static constexpr std::uint32_t kGuard = 0x5A5A5A5A;
  std::uint32_t words[3] = {kGuard, 0, kGuard};
  std::uint32_t* word() { return &words[1]; }
  void Check() const {
    if (words[0] != kGuard || words[2] != kGuard) Fail("write beside a window data word");
  }
};

// ---- one session of the plug-in with a fresh host

class Session {
 public:
  Session() : host_(g_resources) {
    host_.presented().SetKeeping(false);
    home_ = std::make_unique<HostCanvas>(24, 24);
  }

  HostStandIn& host() { return host_; }

  void Link(std::uint32_t value) {
    const auto& entry = g_module->entryPoints();
    host_.CallSdkVersion(entry.getSdkVersion);
    host_.CallInitPrivate(entry.initPrivate, kReferenceNumber);
    host_.CallReferenceNumber(entry.getReferenceNumber);
    host_.CallInit(entry.init, value);
    killed_ = false;
  }

  void Kill() {
    host_.CallKill(g_module->entryPoints().kill);
    killed_ = true;
  }
  bool killed() const { return killed_; }

  void Frame(Canvas* canvas) {
    host_.CallDrawFrame(canvas);
    host_.calls().Clear();
  }

  void FrameAt(const host_abi::OwnPosition& position, int count) {
    host_.SetOwnPositionArcSeconds(position.latitude, position.longitude);
    for (int i = 0; i < count; ++i) Frame(home_->canvas());
  }

  // The caption of the last frame, from the host's text service.
  std::string FrameCaption() {
    host_.CallDrawFrame(home_->canvas());
    std::string caption;
    for (const auto* call : host_.calls().CallsTo(ServiceSlot::DrawText)) {
      if (call->arguments.size() == 6) caption = call->arguments[5].text;
    }
    host_.calls().Clear();
    return caption;
  }

  // Drives the plug-in's lasting state to the same point whatever earlier
  // inputs did: window closed, widest range, traffic timer just reset with
  // no markers, both layers rebuilt for the home position with the last
  // redraw position exactly there. Each layer finishes any rebuild within
  // three steps (the fixture has at most three chunks), so four frames at a
  // place settle it; the two away places are far from each other and from
  // home, so each of them is a movement.
  void Settle() {
    host_.SetFrameTime(0.0);
    host_.SetObjects({});
    host_.CallMouseClick(0, 181, 20);  // the close box
    // The zoom cycle has six ranges, so at most five clicks lead back to
    // the widest.
    std::string caption = FrameCaption();
    for (int click = 0; click < 6 && caption != "RANGE 150 NM"; ++click) {
      host_.CallMouseClick(0, 181, 40);  // the zoom band
      caption = FrameCaption();
    }
    if (caption != "RANGE 150 NM") Fail("zoom clicks do not lead back to the widest range", caption);
    FrameAt(kAway1, 4);
    FrameAt(kAway2, 4);
    FrameAt(kHome, 4);
    host_.SetFrameTime(6.0);  // past the 5 s scan interval: a scan of an empty list
    FrameAt(kHome, 1);
    host_.SetFrameTime(0.05);
    host_.calls().Clear();
    if (!host_.faults().protocolErrors().empty())
      Fail("protocol error while settling", host_.faults().protocolErrors().front());
  }

  // Ends the session as a host would: closes the windows still open (the
  // host releases their data), hands back explicit window data, kills.
  void Finish(std::vector<GuardedWord>& dataWords) {
    for (const auto& window : host_.windows().all()) {
      if (window.open) host_.DestroyWindow(window.reference);
    }
    if (host_.windows().anyOpen()) Fail("a window stayed open");
    for (GuardedWord& data : dataWords) {
      if (*data.word() != 0) host_.CallWindowDataRelease(reinterpret_cast<std::uint32_t*>(*data.word()));
    }
    if (!killed_) Kill();
  }

  void CheckRecords() const {
    for (std::size_t word = 0; word < HostRecords::kRecordWords; ++word) {
      bool callback = false;
      for (std::size_t used : host_abi::plugin_record::kCallbackWords) callback = callback || used == word;
      if (!callback && host_.records().RecordWord(word) != HostRecords::kRecordSentinel) {
        Fail("write into a PluginRecord word that is not a callback word", std::to_string(word));
      }
    }
    const unsigned char* info = const_cast<HostStandIn&>(host_).records().info();
    for (std::size_t byte = host_abi::plugin_info::kMinimumBytes; byte < HostRecords::kInfoBytes; ++byte) {
      if (info[byte] != HostRecords::kInfoSentinel) Fail("write beyond the PluginInfo fields", std::to_string(byte));
    }
    if (!host_.faults().trappedSlots().empty())
      Fail("call of an unused service slot", std::to_string(host_.faults().trappedSlots()[0]));
  }

 private:
  HostStandIn host_;
  std::unique_ptr<HostCanvas> home_;
  bool killed_ = true;
};

void InstallTraffic(FuzzedDataProvider& input, HostStandIn& host) {
  std::vector<HostObject> objects;
  const int count = input.ConsumeIntegralInRange(0, 14);
  const GeoDegrees own =
      tolvern_host::DegreesFromHostPosition(host.world().ownPosition.latitude, host.world().ownPosition.longitude);
  for (int i = 0; i < count; ++i) {
    HostObject object;
    // Two bytes an object for most, so that a list leaves input for the
    // frames that scan it.
    if (input.ConsumeIntegralInRange(0, 3) != 0) {  // close by, mostly on the map
      // Within half a degree: inside the distance limit (151900 feet, about
      // 25 nautical miles) when the offsets are small enough.
      object.position = GeoDegrees{own.latitude + static_cast<double>(input.ConsumeIntegral<std::int8_t>()) / 256.0,
                                   own.longitude + static_cast<double>(input.ConsumeIntegral<std::int8_t>()) / 256.0};
    } else {
      object.position = GeoDegrees{ConsumeReal(input, -90.0, 90.0), ConsumeReal(input, -180.0, 180.0)};
    }
    objects.push_back(object);
  }
  host.SetObjects(std::move(objects));
  if (input.ConsumeBool()) host.SetFrameTime(5.5);  // the next frame scans the list
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      host.SetDistanceFunction(nullptr);  // the stand-in's great circle, in feet
      break;
    case 1: {
      const double distance = ConsumeReal(input, 0.0, 300000.0);
      host.SetDistanceFunction(
          [distance](const host_abi::OwnPosition&, const host_abi::OwnPosition&) { return distance; });
      break;
    }
    default:
      host.SetDistanceFunction([](const host_abi::OwnPosition&, const host_abi::OwnPosition&) { return 151900.0; });
      break;
  }
}

enum class Event {
  kKey,
  kClick,
  kFrame,
  kTraffic,
  kWindowDataCreate,
  kWindowDataRelease,
  kHostClosesWindow,
  kNullCallback,
  kKill,
  kRelink,
  kFailService,
  kMaxValue = kFailService,
};

}  // namespace

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The segment clipper traces every pass on standard output.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz_plugin_host.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) Fail("cannot make a temporary folder");
  g_folder = buffer.data();
  if (mkdir((g_folder + "/data").c_str(), 0700) != 0) Fail("cannot make", g_folder + "/data");
  WriteFile(g_folder + "/data/world_coast.dat", kCoast);
  WriteFile(g_folder + "/data/rivers.dat", kRivers);
  g_resources = g_folder + "/resources";
  if (mkdir(g_resources.c_str(), 0700) != 0) Fail("cannot make", g_resources);
  WriteFile(g_resources + "/BEZL_W_10.PBM", kSmallOverlay);
  // Without the font file the stand-in draws no text; the caption is still
  // read from the call log.
  CopyFile(HostStandIn::DefaultResourcesFolder() + "/FTTINY7.RAW", g_resources + "/FTTINY7.RAW");
  std::atexit(RemoveFixture);

  g_module = new tolvern_host::PluginModule();
  // TOLVERN_FUZZ_PLUGIN names another copy of the library, so a long run
  // can go on while the build folder is rebuilt.
  const char* plugin = std::getenv("TOLVERN_FUZZ_PLUGIN");
  const std::string error = g_module->Load(plugin != nullptr ? plugin : TOLVERN_PLUGIN_PATH, g_folder);
  if (!error.empty()) Fail("cannot load the plug-in", error);

  // Callbacks before the host has linked the plug-in: DLLInit without
  // DLLInitPrivate, so the plug-in holds no service table at all, then
  // every callback; nothing may fail. Then one proper session.
  {
    Session session;
    session.host().CallInit(g_module->entryPoints().init, 0x1234);
    HostCanvas canvas;
    for (std::int32_t key : {host_abi::kKeyOpen, host_abi::kKeyClose, 0}) session.host().CallKeyPress(key);
    session.host().CallMouseClick(0, 181, 40);
    session.host().CallMouseClick(0, 181, 20);
    session.host().CallDrawFrame(canvas);
    session.host().CallNullCallback();
    GuardedWord data;
    session.host().CallWindowDataCreate(host_abi::kWindowKindCode, host_abi::kBitmapClassCode, data.word());
    if (*data.word() != 0) session.host().CallWindowDataRelease(reinterpret_cast<std::uint32_t*>(*data.word()));
    session.Kill();
    if (!canvas.guardsIntact()) Fail("write outside the canvas before linking");
    data.Check();
    session.CheckRecords();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider input(bytes, size);
  Session session;
  HostStandIn& host = session.host();
  session.Link(0x1234);
  session.Settle();

  // Failures injected or calls after DLLKill make the host see misuse that
  // is not the plug-in's fault; only a clean session must be free of it.
  bool clean = true;

  // A host that lacks some services: the plug-in is killed and linked
  // again with those slots empty (all of them, sometimes).
  if (input.ConsumeIntegralInRange(0, 7) == 0) {
    session.Kill();
    const bool all = input.ConsumeBool();
    const auto mask = input.ConsumeIntegral<std::uint32_t>();
    for (std::size_t i = 0; i < std::size(host_abi::kUsedServiceSlots); ++i) {
      if (all || ((mask >> i) & 1u) != 0) host.table().Empty(host_abi::kUsedServiceSlots[i]);
    }
    session.Link(input.ConsumeIntegral<std::uint32_t>());
    clean = false;
  }

  std::vector<std::unique_ptr<FrameCanvas>> canvases;
  const int canvasCount = input.ConsumeIntegralInRange(1, 3);
  for (int i = 0; i < canvasCount; ++i) canvases.push_back(ConsumeCanvas(input));
  std::vector<GuardedWord> dataWords;  // explicit MapWindowDataCreate calls
  dataWords.reserve(64);

  for (int step = 0; step < 48 && input.remaining_bytes() > 0; ++step) {
    switch (input.ConsumeEnum<Event>()) {
      case Event::kKey: {
        host.SetIsActiveResult(input.ConsumeIntegralInRange(0, 3) == 0 ? input.ConsumeIntegral<std::int32_t>() : 1);
        constexpr std::int32_t kKeys[] = {host_abi::kKeyOpen, host_abi::kKeyClose, 120, 100, 0, -1};
        const std::int32_t key = input.ConsumeBool() ? kKeys[input.ConsumeIntegral<std::uint8_t>() % std::size(kKeys)]
                                                     : input.ConsumeIntegral<std::int32_t>();
        host.CallKeyPress(key);
        break;
      }
      case Event::kClick: {
        std::uint32_t window = input.ConsumeIntegral<std::uint32_t>();
        if (input.ConsumeBool() && host.windows().NewestOpen() != nullptr)
          window = host.windows().NewestOpen()->reference;
        const std::int32_t x = ConsumeCoordinate(input);
        const std::int32_t y = ConsumeCoordinate(input);
        host.CallMouseClick(window, x, y, input.ConsumeIntegral<std::int32_t>());
        break;
      }
      case Event::kFrame: {
        if (input.ConsumeBool()) {
          double latitude = 0.0;
          double longitude = 0.0;
          ConsumePosition(input, latitude, longitude);
          host.SetOwnPositionArcSeconds(latitude, longitude);
        }
        switch (input.ConsumeIntegralInRange(0, 3)) {
          case 0:
            break;  // the frame time stays
          case 1:
            host.SetFrameTime(5.5);  // past the scan interval at once: the object list is scanned
            break;
          case 2:
            host.SetFrameTime(ConsumeReal(input, 0.0, 7.0));
            break;
          default:
            host.SetFrameTime(0.05);
            break;
        }
        if (input.ConsumeIntegralInRange(0, 7) == 0) host.SetPresentResult(input.ConsumeIntegral<std::int32_t>());
        FrameCanvas& canvas = *canvases[input.ConsumeIntegralInRange<std::size_t>(0, canvases.size() - 1)];
        session.Frame(&canvas.record);
        canvas.Check();
        break;
      }
      case Event::kTraffic:
        InstallTraffic(input, host);
        break;
      case Event::kWindowDataCreate: {
        // Only while no window of the plug-in's class is open: the host's
        // data word of an open window already holds that window's block.
        if (host.windows().anyOpen() || dataWords.size() == dataWords.capacity()) break;
        for (GuardedWord& earlier : dataWords) {
          // The host hands the same fallback word out again; release the
          // block it holds first, as a host would for a closed window.
          if (*earlier.word() != 0) {
            host.CallWindowDataRelease(reinterpret_cast<std::uint32_t*>(*earlier.word()));
            *earlier.word() = 0;
          }
        }
        const bool proper = input.ConsumeIntegralInRange(0, 3) != 0;
        const std::uint32_t kind = proper ? host_abi::kWindowKindCode : input.ConsumeIntegral<std::uint32_t>();
        const std::uint32_t classCode =
            proper || input.ConsumeBool() ? host_abi::kBitmapClassCode : input.ConsumeIntegral<std::uint32_t>();
        GuardedWord& data = dataWords.emplace_back();
        host.CallWindowDataCreate(kind, classCode, data.word());
        data.Check();
        break;
      }
      case Event::kWindowDataRelease: {
        // A data word that holds no block frees nothing.
        GuardedWord empty;
        std::uint32_t* hostWord = empty.word();
        if (!dataWords.empty() && *dataWords.back().word() != 0) {
          hostWord = reinterpret_cast<std::uint32_t*>(*dataWords.back().word());
          *dataWords.back().word() = 0;
        }
        host.CallWindowDataRelease(hostWord);
        empty.Check();
        break;
      }
      case Event::kHostClosesWindow:
        if (host.windows().NewestOpen() != nullptr) host.DestroyWindow(host.windows().NewestOpen()->reference);
        break;
      case Event::kNullCallback:
        host.CallNullCallback();
        break;
      case Event::kKill:
        if (!session.killed()) session.Kill();
        clean = false;  // the callbacks that follow run after DLLKill
        break;
      case Event::kRelink:
        if (session.killed()) session.Link(input.ConsumeIntegral<std::uint32_t>());
        break;
      case Event::kFailService: {
        clean = false;
        constexpr ServiceSlot kIntSlots[] = {ServiceSlot::IsActive,      ServiceSlot::CreateWindow,
                                             ServiceSlot::DestroyWindow, ServiceSlot::PresentCanvas,
                                             ServiceSlot::LoadFont,      ServiceSlot::LoadImage,
                                             ServiceSlot::DrawText,      ServiceSlot::DrawImage,
                                             ServiceSlot::GetObjectList, ServiceSlot::GetVehiclePosition};
        if (input.ConsumeBool()) {
          host.overrides().SetInt(kIntSlots[input.ConsumeIntegral<std::uint8_t>() % std::size(kIntSlots)],
                                  input.ConsumeIntegral<std::int32_t>());
        } else {
          host.overrides().SetReal(input.ConsumeBool() ? ServiceSlot::FrameTime : ServiceSlot::Distance,
                                   ConsumeReal(input, 0.0, 10.0));
        }
        break;
      }
    }
    host.calls().Clear();
  }

  session.Finish(dataWords);
  for (auto& canvas : canvases) canvas->Check();
  for (const GuardedWord& data : dataWords) data.Check();
  session.CheckRecords();
  if (host.objectLists().outstanding() != 0 && clean) Fail("an object list was not handed back");
  if (clean && !host.faults().protocolErrors().empty()) Fail("protocol error", host.faults().protocolErrors().front());
  return 0;
}
