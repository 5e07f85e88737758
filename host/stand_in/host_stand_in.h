// The host simulator's side of the plug-in interface, played faithfully
// enough to run, test and show the plug-in: the 547-slot service table with
// the 18 used services, traps on every other slot, the PluginRecord and
// PluginInfo, windows, font and overlay image, own vehicle, object list,
// distances, frame time, and a call log of everything that crosses.
//
// HostStandIn composes one part per job (service_table.h, call_recorder.h,
// address_book.h, host_faults.h, result_overrides.h, host_records.h,
// host_windows.h, host_resources.h, object_lists.h, presented_frames.h,
// simulated_world.h) and hands them out by reference; the services
// (host_services.cpp) work on those parts. Of its own it has construction,
// the calls into the plug-in, and the setters of the simulation.
//
// Services are plain C function pointers without a context argument, so
// exactly one HostStandIn may exist at a time; it registers itself as the
// active instance on construction (constructing a second one aborts).
// Everything runs on the thread that calls the plug-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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
#include "presented_frames.h"
#include "result_overrides.h"
#include "service_table.h"
#include "simulated_world.h"

namespace tolvern_host {

using host_abi::ServiceSlot;

class HostStandIn {
 public:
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
  const std::string& resourcesFolder() const { return resourcesFolder_; }

  // ---- driving the plug-in, as the host does (through plugin_calls.h)
  // Each callback returns nullopt (false for the window data callbacks), and
  // records a broken rule, when its record word is 0 or still holds the
  // sentinel.
  std::optional<std::int32_t> CallKeyPress(std::int32_t keyCode);
  std::optional<std::int32_t> CallMouseClick(std::uint32_t window, std::int32_t x, std::int32_t y,
                                             std::int32_t unused = 0);
  std::optional<std::int32_t> CallDrawFrame(Canvas* canvas, void* unused = nullptr);
  std::optional<std::int32_t> CallDrawFrame(HostCanvas& canvas) { return CallDrawFrame(canvas.canvas()); }
  std::optional<std::int32_t> CallNullCallback();
  bool CallWindowDataCreate(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord);
  bool CallWindowDataRelease(std::uint32_t* dataWord);
  // Entry points through a loaded module, logged like callbacks.
  std::int32_t CallSdkVersion(host_abi::GetSdkVersionFn fn);
  std::int32_t CallInitPrivate(host_abi::InitPrivateFn fn, std::int32_t referenceNumber);
  std::int32_t CallReferenceNumber(host_abi::GetReferenceNumberFn fn);
  std::int32_t CallInit(host_abi::InitFn fn, std::uint32_t value);
  std::int32_t CallKill(host_abi::KillFn fn);
  // The number DLLInitPrivate was given; 0 before.
  std::int32_t referenceNumber() const { return referenceNumber_; }
  // Closes a window as the host would on its own (data released, no key).
  void DestroyWindow(std::uint32_t reference);
  // Closes an open window: its data released through the plug-in when it
  // is of the plug-in's class.
  void CloseWindow(HostWindow& window);

  // ---- the simulation, as the services show it to the plug-in
  void SetOwnPosition(GeoDegrees position);
  void SetOwnPositionArcSeconds(double latitude, double hostLongitude);
  void SetObjects(std::vector<HostObject> objects) { world_.objects = std::move(objects); }
  // Replaces the haversine of HostDistance.
  void SetDistanceFunction(DistanceFunction fn) { world_.distanceFunction = std::move(fn); }
  void SetFrameTime(double seconds) { world_.frameTime = seconds; }                // default 0.05
  void SetIsActiveResult(std::int32_t result) { world_.isActiveResult = result; }  // default 1
  void SetPresentResult(std::int32_t result) { world_.presentResult = result; }    // default 1
  void BeginFrame(std::int32_t frameIndex) { world_.frameIndex = frameIndex; }
  const SimulatedWorld& world() const { return world_; }

  // ---- the parts
  // The table handed to DLLInitPrivate; a slot emptied plays a host that
  // lacks the service.
  const ServiceTable& table() const { return table_; }
  ServiceTable& table() { return table_; }
  // Results a service gives instead of its own (its effects still happen,
  // except for the ones a failed call would not have: a load that is made
  // to return 0 loads nothing).
  const ResultOverrides& overrides() const { return overrides_; }
  ResultOverrides& overrides() { return overrides_; }
  // The call log: on by default; off, no call is recorded from then on.
  const CallRecorder& calls() const { return calls_; }
  CallRecorder& calls() { return calls_; }
  // The names the log gives addresses (a test may name its own buffers).
  AddressBook& addresses() { return addresses_; }
  // Unused slots called, host rules broken (a free of a buffer never
  // loaded, a list handed back twice, a vehicle block not filled by
  // HostGetOwnVehicle, ...), and the stand-in's own failures.
  const HostFaults& faults() const { return faults_; }
  HostFaults& faults() { return faults_; }
  // The PluginRecord and PluginInfo the host owns and hands to DLLInit.
  const HostRecords& records() const { return records_; }
  HostRecords& records() { return records_; }
  const HostWindows& windows() const { return windows_; }
  HostWindows& windows() { return windows_; }
  const HostResources& resources() const { return resources_; }
  HostResources& resources() { return resources_; }
  const ObjectLists& objectLists() const { return objectLists_; }
  ObjectLists& objectLists() { return objectLists_; }
  const PresentedFrames& presented() const { return presented_; }
  PresentedFrames& presented() { return presented_; }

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
  PresentedFrames presented_;
  SimulatedWorld world_;
  std::int32_t referenceNumber_ = 0;
};

}  // namespace tolvern_host
