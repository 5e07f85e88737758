// The host simulator's side of the plug-in interface, played faithfully
// enough to run, test and show the plug-in: the 547-slot service table with
// the 18 used services, traps on every other slot, the PluginRecord and
// PluginInfo, windows, font and overlay image, own vehicle, object list,
// distances, frame time, and a call log of everything that crosses.
//
// Services are plain C function pointers without a context argument, so
// exactly one HostStandIn may exist at a time; it registers itself as the
// active instance on construction (constructing a second one aborts).
// Everything runs on the thread that calls the plug-in.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "call_log.h"
#include "geodesy.h"
#include "host_canvas.h"
#include "link/host_abi.h"
#include "pbm_image.h"
#include "rgb_image.h"

namespace tolvern_host {

using host_abi::ServiceSlot;
struct ServiceBodies;

// A window the plug-in had the host make.
struct HostWindow {
  std::uint32_t reference = 0;  // what HostCreateWindow returned
  std::uint32_t classCode = 0;
  std::int32_t arguments[5] = {};  // the five values after the class code, in order
  bool open = true;
  bool pluginClass = false;       // class registered by the plug-in: window data callbacks run
  std::uint32_t dataWord = 0;     // host-owned word whose address HostGetWindowData returns
  std::uint32_t dataSlotWord = 0; // word handed to MapWindowDataCreate as its third argument
  std::int32_t number = 0;        // 1, 2, ... in order of creation
};

// One frame the plug-in presented.
struct PresentedFrame {
  std::int32_t frameIndex = -1;  // the index given to BeginFrame, or -1
  RgbImage image;
};

// An object of the simulation other than the own vehicle.
struct HostObject {
  GeoDegrees position;
};

class HostStandIn {
 public:
  static constexpr std::uint32_t kRecordSentinel = 0xA5A5A5A5;
  static constexpr unsigned char kInfoSentinel = 0xCD;
  static constexpr std::size_t kRecordWords = 32;
  static constexpr std::size_t kInfoBytes = 768;
  static constexpr std::size_t kNodeBytes = host_abi::object_node::kMinimumBytes;
  static constexpr std::uint32_t kFirstWindowReference = 0x00A10000;
  static constexpr std::uint32_t kBezelColour = 0x00404040;
  // Bytes 0..15 of the vehicle block that HostGetOwnVehicle writes.
  static constexpr char kOwnVehiclePattern[17] = "OWN-VEHICLE#0001";

  // resourcesFolder holds FTTINY7.RAW and BEZL_W_10.PBM (see DefaultResourcesFolder).
  explicit HostStandIn(std::string resourcesFolder = DefaultResourcesFolder());
  ~HostStandIn();
  HostStandIn(const HostStandIn&) = delete;
  HostStandIn& operator=(const HostStandIn&) = delete;

  static HostStandIn* Active();
  // The resources folder next to the executable if it exists, else the one
  // the build made.
  static std::string DefaultResourcesFolder();

  // ---- the service table
  const void* serviceTable() const { return table_.data(); }
  std::uint32_t tableEntry(std::uint32_t slot) const { return table_.at(slot); }
  // Unused slots the plug-in called, in call order (repeats included).
  const std::vector<std::uint32_t>& trappedSlots() const { return trapped_; }

  // ---- failure injection
  // The service returns value instead of its own result (its effects still
  // happen, except for the ones a failed call would not have: a load that
  // is made to return 0 loads nothing). For the two floating-point services
  // use overrideReal.
  void overrideResult(ServiceSlot slot, std::int32_t value);
  void overrideReal(ServiceSlot slot, double value);
  void clearOverride(ServiceSlot slot);
  // Leaves the slot zero in the table, as a host that lacks the service.
  void emptySlot(ServiceSlot slot);
  void restoreSlot(ServiceSlot slot);
  void setActive(std::int32_t result) { isActiveResult_ = result; }  // HostIsActive, default 1
  void setPresentResult(std::int32_t result) { presentResult_ = result; }  // default 1

  // ---- the call log
  const std::vector<CallRecord>& log() const { return log_; }
  std::vector<const CallRecord*> callsTo(ServiceSlot slot) const;
  std::size_t serviceCallCount() const;  // records of kind Service or Trap
  std::string renderedLog() const { return RenderLog(log_); }
  void clearLog() { log_.clear(); }
  // Names an address for the log (e.g. a test's own buffers).
  void nameAddress(const void* address, const std::string& name);
  // The name the log gives an address (role is used when it is new).
  std::string addressName(const void* address, const char* role = nullptr);

  // Things a real host would refuse or trip over: a free of a buffer never
  // loaded, a list handed back twice, a vehicle block not filled by
  // HostGetOwnVehicle, a null record where one is needed, ...
  const std::vector<std::string>& protocolErrors() const { return protocolErrors_; }

  // ---- the records the host owns
  std::uint32_t* pluginRecord() { return record_.data(); }
  unsigned char* pluginInfo() { return info_.data(); }
  std::uint32_t recordWord(std::size_t word) const { return record_.at(word); }
  std::string infoText(std::size_t offset) const;  // up to the first zero or 128 bytes
  std::int32_t infoValue() const;                  // 32-bit word at byte 640

  // ---- driving the plug-in, as the host does
  // Each returns nullopt (and records a protocol error) when the callback
  // word is 0 or still holds the sentinel.
  std::optional<std::int32_t> callKeyPress(std::int32_t keyCode);
  std::optional<std::int32_t> callMouseClick(std::uint32_t window, std::int32_t x, std::int32_t y,
                                             std::int32_t unused = 0);
  std::optional<std::int32_t> callDrawFrame(Canvas* canvas, void* unused = nullptr);
  std::optional<std::int32_t> callDrawFrame(HostCanvas& canvas) { return callDrawFrame(canvas.canvas()); }
  std::optional<std::int32_t> callNullCallback();
  // Reads a callback word; null when it is 0 or still the sentinel.
  void* callbackAddress(std::size_t word) const;
  bool callWindowDataCreate(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord);
  bool callWindowDataRelease(std::uint32_t* dataWord);
  // Entry points through a loaded module, logged like callbacks.
  std::int32_t callSdkVersion(host_abi::GetSdkVersionFn fn);
  std::int32_t callInitPrivate(host_abi::InitPrivateFn fn, std::int32_t referenceNumber);
  std::int32_t callReferenceNumber(host_abi::GetReferenceNumberFn fn);
  std::int32_t callInit(host_abi::InitFn fn, std::uint32_t value);
  std::int32_t callKill(host_abi::KillFn fn);

  // ---- windows
  const std::deque<HostWindow>& windows() const { return windows_; }
  const HostWindow* openWindow() const;  // the newest window still open
  bool isWindowOpen() const { return openWindow() != nullptr; }
  // The class the plug-in registered ("wind", "bmap" and the value).
  bool classRegistered() const { return classRegistered_; }
  std::uint32_t registeredClassCode() const { return registeredClass_; }
  std::uint32_t registeredValue() const { return registeredValue_; }
  // Closes a window as the host would on its own (data released, no key).
  void destroyWindow(std::uint32_t reference);

  // ---- font and overlay image
  struct NamedLoad {
    const char* buffer;  // address the plug-in passed
    std::string name;    // its contents then
    std::int32_t result;
  };
  const std::vector<NamedLoad>& fontLoads() const { return fontLoads_; }
  const std::vector<NamedLoad>& fontFrees() const { return fontFrees_; }
  const std::vector<NamedLoad>& imageLoads() const { return imageLoads_; }
  const std::vector<NamedLoad>& imageFrees() const { return imageFrees_; }
  std::size_t loadedFonts() const { return fonts_.size(); }
  std::size_t loadedImages() const { return images_.size(); }

  // ---- presented frames
  void BeginFrame(std::int32_t frameIndex) { frameIndex_ = frameIndex; }
  void keepFrames(bool keep) { keepFrames_ = keep; }  // default true
  const std::vector<PresentedFrame>& frames() const { return frames_; }
  void clearFrames() { frames_.clear(); }
  // Called with every presented frame, kept or not.
  void onPresent(std::function<void(const PresentedFrame&)> sink) { presentSink_ = std::move(sink); }

  // ---- the simulation
  void setOwnPosition(GeoDegrees position);
  void setOwnPositionArcSeconds(double latitude, double hostLongitude);
  host_abi::OwnPosition ownPosition() const { return ownPosition_; }
  void setObjects(std::vector<HostObject> objects) { objects_ = std::move(objects); }
  const std::vector<HostObject>& objects() const { return objects_; }
  // Replaces the haversine of HostDistance (arguments: own and object
  // positions as the plug-in handed them).
  void setDistanceFunction(std::function<double(const host_abi::OwnPosition&, const host_abi::OwnPosition&)> fn) {
    distanceFunction_ = std::move(fn);
  }
  void setFrameTime(double seconds) { frameTime_ = seconds; }  // HostFrameTime, default 0.05
  std::size_t outstandingObjectLists() const { return lists_.size(); }
  std::size_t objectListsHandedOut() const { return listsHandedOut_; }
  // Index in list order of the node whose position record (byte 232) the
  // plug-in passed to HostDistance, per call, for the latest list.
  const std::vector<std::int32_t>& distanceNodeIndices() const { return distanceNodes_; }

  // ---- used by the service functions; not for callers
  struct Internals;
  friend struct Internals;
  friend struct ServiceBodies;

 private:
  struct ObjectList {
    std::int32_t number = 0;
    std::vector<std::unique_ptr<unsigned char[]>> nodes;
  };

  std::string resources_;
  std::array<std::uint32_t, host_abi::kServiceSlotCount> table_{};
  std::array<std::uint32_t, host_abi::kServiceSlotCount> fullTable_{};
  std::map<std::uint32_t, std::int32_t> intOverrides_;
  std::map<std::uint32_t, double> realOverrides_;
  std::vector<std::uint32_t> trapped_;
  std::vector<CallRecord> log_;
  std::int32_t depth_ = 0;
  std::vector<std::string> protocolErrors_;
  struct Region {
    std::uintptr_t base;
    std::size_t bytes;
    std::string name;
  };
  std::vector<Region> regions_;                // host-owned memory, by name
  std::map<std::uintptr_t, std::string> names_;  // the plug-in's addresses, named on first sight
  std::map<std::string, std::int32_t> nameCounts_;
  std::int32_t referenceNumber_ = 0;

  std::array<std::uint32_t, kRecordWords> record_{};
  std::array<unsigned char, kInfoBytes> info_{};

  std::int32_t isActiveResult_ = 1;
  std::int32_t presentResult_ = 1;
  bool classRegistered_ = false;
  std::uint32_t registeredClass_ = 0;
  std::uint32_t registeredValue_ = 0;
  std::deque<HostWindow> windows_;
  HostWindow* creating_ = nullptr;
  std::uint32_t fallbackWindowData_ = 0;

  template <typename Resource>
  struct Loaded {
    Resource resource;
    const char* buffer = nullptr;  // the buffer the first load received
    std::int32_t count = 0;        // loads not yet freed
  };
  std::map<std::string, Loaded<BitmapFont>> fonts_;  // by name, as the host knows them
  std::map<std::string, Loaded<PbmImage>> images_;
  std::vector<NamedLoad> fontLoads_, fontFrees_, imageLoads_, imageFrees_;

  std::int32_t frameIndex_ = -1;
  bool keepFrames_ = true;
  std::vector<PresentedFrame> frames_;
  std::function<void(const PresentedFrame&)> presentSink_;

  host_abi::OwnPosition ownPosition_{};
  std::vector<HostObject> objects_;
  std::function<double(const host_abi::OwnPosition&, const host_abi::OwnPosition&)> distanceFunction_;
  double frameTime_ = 0.05;
  std::map<const void*, ObjectList> lists_;
  std::int32_t listNumber_ = 0;
  std::size_t listsHandedOut_ = 0;
  std::vector<std::int32_t> distanceNodes_;
};

}  // namespace tolvern_host
