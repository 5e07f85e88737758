// The host simulator's side of the plug-in interface, played faithfully
// enough to run, test and show the plug-in: the 547-slot service table with
// the 18 used services, traps on every other slot, the PluginRecord and
// PluginInfo, windows, font and overlay image, own vehicle, object list,
// distances, frame time, and a call log of everything that crosses.
//
// HostStandIn composes one part per job (service_table.h, call_recorder.h,
// address_book.h, host_faults.h, result_overrides.h, host_records.h,
// host_windows.h, host_resources.h, object_lists.h); the services
// (host_services.cpp) work on those parts.
//
// Services are plain C function pointers without a context argument, so
// exactly one HostStandIn may exist at a time; it registers itself as the
// active instance on construction (constructing a second one aborts).
// Everything runs on the thread that calls the plug-in.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "address_book.h"
#include "call_log.h"
#include "call_recorder.h"
#include "geodesy.h"
#include "host_canvas.h"
#include "host_faults.h"
#include "host_records.h"
#include "host_resources.h"
#include "host_windows.h"
#include "link/host_abi.h"
#include "object_lists.h"
#include "result_overrides.h"
#include "rgb_image.h"
#include "service_table.h"

namespace tolvern_host {

using host_abi::ServiceSlot;

// One frame the plug-in presented.
struct PresentedFrame {
  std::int32_t frameIndex = -1;  // the index given to BeginFrame, or -1
  RgbImage image;
  GeoDegrees position;  // the own vehicle's, when the frame was presented
  std::string caption;  // the last text the host drew since the frame before
};

// An object of the simulation other than the own vehicle.
struct HostObject {
  GeoDegrees position;
};

using DistanceFunction = std::function<double(const host_abi::OwnPosition&, const host_abi::OwnPosition&)>;

class HostStandIn {
 public:
  static constexpr std::uint32_t kRecordSentinel = HostRecords::kRecordSentinel;
  static constexpr unsigned char kInfoSentinel = HostRecords::kInfoSentinel;
  static constexpr std::size_t kRecordWords = HostRecords::kRecordWords;
  static constexpr std::size_t kInfoBytes = HostRecords::kInfoBytes;
  static constexpr std::size_t kNodeBytes = ObjectLists::kNodeBytes;
  static constexpr std::uint32_t kFirstWindowReference = HostWindows::kFirstWindowReference;
  static constexpr std::uint32_t kBezelColour = 0x00404040;
  // Bytes 0..15 of the vehicle block that HostGetOwnVehicle writes.
  static constexpr char kOwnVehiclePattern[17] = "OWN-VEHICLE#0001";
  using NamedLoad = tolvern_host::NamedLoad;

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
  std::uint32_t tableEntry(std::uint32_t slot) const { return table_.Entry(slot); }
  // Unused slots the plug-in called, in call order (repeats included).
  const std::vector<std::uint32_t>& trappedSlots() const { return faults_.trappedSlots(); }

  // ---- failure injection
  // The service returns value instead of its own result (its effects still
  // happen, except for the ones a failed call would not have: a load that
  // is made to return 0 loads nothing). For the two floating-point services
  // use overrideReal.
  void overrideResult(ServiceSlot slot, std::int32_t value) { overrides_.SetInt(slot, value); }
  void overrideReal(ServiceSlot slot, double value) { overrides_.SetReal(slot, value); }
  void clearOverride(ServiceSlot slot) { overrides_.Clear(slot); }
  // Leaves the slot zero in the table, as a host that lacks the service.
  void emptySlot(ServiceSlot slot) { table_.Empty(slot); }
  void restoreSlot(ServiceSlot slot) { table_.Restore(slot); }
  void setActive(std::int32_t result) { isActiveResult_ = result; }        // HostIsActive, default 1
  void setPresentResult(std::int32_t result) { presentResult_ = result; }  // default 1

  // ---- the call log
  // On by default; off, no call is recorded from then on.
  void recordCalls(bool on) { calls_.SetRecording(on); }
  const std::vector<CallRecord>& log() const { return calls_.records(); }
  std::vector<const CallRecord*> callsTo(ServiceSlot slot) const {
    return calls_.CallsTo(static_cast<std::int32_t>(slot));
  }
  std::size_t serviceCallCount() const { return calls_.ServiceCallCount(); }  // records of kind Service or Trap
  std::string renderedLog() const { return RenderLog(calls_.records()); }
  void clearLog() { calls_.Clear(); }
  // Names an address for the log (e.g. a test's own buffers).
  void nameAddress(const void* address, const std::string& name) { addresses_.SetName(address, name); }
  // The name the log gives an address (role is used when it is new).
  std::string addressName(const void* address, const char* role = nullptr) { return addresses_.Name(address, role); }

  // Things a real host would refuse or trip over: a free of a buffer never
  // loaded, a list handed back twice, a vehicle block not filled by
  // HostGetOwnVehicle, a null record where one is needed, ...
  const std::vector<std::string>& protocolErrors() const { return faults_.protocolErrors(); }
  // Failures of the stand-in's own (a service that could not allocate, say):
  // what the plug-in was told then is not what a host would have said.
  const std::vector<std::string>& standInFailures() const { return faults_.standInFailures(); }
  bool standInFailed() const { return faults_.standInFailureCount() != 0; }

  // ---- the records the host owns
  std::uint32_t* pluginRecord() { return records_.record(); }
  unsigned char* pluginInfo() { return records_.info(); }
  std::uint32_t recordWord(std::size_t word) const { return records_.RecordWord(word); }
  std::string infoText(std::size_t offset) const { return records_.InfoText(offset); }
  std::int32_t infoValue() const { return records_.InfoValue(); }

  // ---- driving the plug-in, as the host does (through plugin_calls.h)
  // Each returns nullopt (and records a protocol error) when the callback
  // word is 0 or still holds the sentinel.
  std::optional<std::int32_t> callKeyPress(std::int32_t keyCode);
  std::optional<std::int32_t> callMouseClick(std::uint32_t window, std::int32_t x, std::int32_t y,
                                             std::int32_t unused = 0);
  std::optional<std::int32_t> callDrawFrame(Canvas* canvas, void* unused = nullptr);
  std::optional<std::int32_t> callDrawFrame(HostCanvas& canvas) { return callDrawFrame(canvas.canvas()); }
  std::optional<std::int32_t> callNullCallback();
  // Reads a callback word; null when it is 0 or still the sentinel.
  void* callbackAddress(std::size_t word) const { return records_.CallbackAddress(word); }
  bool callWindowDataCreate(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord);
  bool callWindowDataRelease(std::uint32_t* dataWord);
  // Entry points through a loaded module, logged like callbacks.
  std::int32_t callSdkVersion(host_abi::GetSdkVersionFn fn);
  std::int32_t callInitPrivate(host_abi::InitPrivateFn fn, std::int32_t referenceNumber);
  std::int32_t callReferenceNumber(host_abi::GetReferenceNumberFn fn);
  std::int32_t callInit(host_abi::InitFn fn, std::uint32_t value);
  std::int32_t callKill(host_abi::KillFn fn);

  // ---- windows
  const std::deque<HostWindow>& windows() const { return windows_.all(); }
  const HostWindow* openWindow() const { return windows_.NewestOpen(); }  // the newest window still open
  bool isWindowOpen() const { return openWindow() != nullptr; }
  // The class the plug-in registered ("wind", "bmap" and the value).
  bool classRegistered() const { return windows_.classRegistered(); }
  std::uint32_t registeredClassCode() const { return windows_.registeredClassCode(); }
  std::uint32_t registeredValue() const { return windows_.registeredValue(); }
  // Closes a window as the host would on its own (data released, no key).
  void destroyWindow(std::uint32_t reference);
  // Closes an open window: its data released through the plug-in when it
  // is of the plug-in's class.
  void CloseWindow(HostWindow& window);

  // ---- font and overlay image
  const std::vector<NamedLoad>& fontLoads() const { return resources_.fonts.loads; }
  const std::vector<NamedLoad>& fontFrees() const { return resources_.fonts.frees; }
  const std::vector<NamedLoad>& imageLoads() const { return resources_.images.loads; }
  const std::vector<NamedLoad>& imageFrees() const { return resources_.images.frees; }
  std::size_t loadedFonts() const { return resources_.fonts.loaded.size(); }
  std::size_t loadedImages() const { return resources_.images.loaded.size(); }
  const std::string& resourcesFolder() const { return resourcesFolder_; }

  // ---- presented frames
  void BeginFrame(std::int32_t frameIndex) { frameIndex_ = frameIndex; }
  std::int32_t frameIndex() const { return frameIndex_; }
  void keepFrames(bool keep) { keepFrames_ = keep; }  // default true
  const std::vector<PresentedFrame>& frames() const { return frames_; }
  void clearFrames() { frames_.clear(); }
  // Called with every presented frame, kept or not.
  void onPresent(std::function<void(const PresentedFrame&)> sink) { presentSink_ = std::move(sink); }
  // Hands a presented frame to the sink, and keeps it when asked to.
  void Present(PresentedFrame frame);
  // The text HostDrawText last drew, until the next frame is presented.
  void NoteDrawnText(const std::string& text) { drawnText_ = text; }
  const std::string& drawnText() const { return drawnText_; }

  // ---- the simulation
  void setOwnPosition(GeoDegrees position);
  void setOwnPositionArcSeconds(double latitude, double hostLongitude);
  host_abi::OwnPosition ownPosition() const { return ownPosition_; }
  void setObjects(std::vector<HostObject> objects) { objects_ = std::move(objects); }
  const std::vector<HostObject>& objects() const { return objects_; }
  // Replaces the haversine of HostDistance (arguments: own and object
  // positions as the plug-in handed them).
  void setDistanceFunction(DistanceFunction fn) { distanceFunction_ = std::move(fn); }
  const DistanceFunction& distanceFunction() const { return distanceFunction_; }
  void setFrameTime(double seconds) { frameTime_ = seconds; }  // HostFrameTime, default 0.05
  double frameTime() const { return frameTime_; }
  std::int32_t isActiveResult() const { return isActiveResult_; }
  std::int32_t presentResult() const { return presentResult_; }
  // The number DLLInitPrivate was given; 0 before.
  std::int32_t referenceNumber() const { return referenceNumber_; }
  std::size_t outstandingObjectLists() const { return objectLists_.outstanding(); }
  std::size_t objectListsHandedOut() const { return objectLists_.handedOut(); }
  // Index in list order of the node whose position record (byte 232) the
  // plug-in passed to HostDistance, per call, for the latest list.
  const std::vector<std::int32_t>& distanceNodeIndices() const { return objectLists_.distanceNodes(); }

  // ---- the parts, as the services work on them
  CallRecorder& calls() { return calls_; }
  AddressBook& addresses() { return addresses_; }
  HostFaults& faults() { return faults_; }
  const ResultOverrides& overrides() const { return overrides_; }
  HostWindows& hostWindows() { return windows_; }
  HostResources& resources() { return resources_; }
  ObjectLists& objectLists() { return objectLists_; }

 private:
  std::string resourcesFolder_;
  ServiceTable table_;
  ResultOverrides overrides_;
  CallRecorder calls_;
  AddressBook addresses_;
  HostFaults faults_;
  HostRecords records_;
  HostWindows windows_;
  HostResources resources_;
  ObjectLists objectLists_;
  std::int32_t referenceNumber_ = 0;
  std::int32_t isActiveResult_ = 1;
  std::int32_t presentResult_ = 1;

  std::int32_t frameIndex_ = -1;
  bool keepFrames_ = true;
  std::vector<PresentedFrame> frames_;
  std::function<void(const PresentedFrame&)> presentSink_;
  std::string drawnText_;

  host_abi::OwnPosition ownPosition_{};
  std::vector<HostObject> objects_;
  DistanceFunction distanceFunction_;
  double frameTime_ = 0.05;
};

}  // namespace tolvern_host
