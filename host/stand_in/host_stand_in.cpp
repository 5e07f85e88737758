/*
 * Drives a plug-in the way a host simulator would: each call into it goes through plugin_calls
 * inside a log scope, and a returned value is noted in that scope. Callbacks first look up their
 * function in the plug-in record, and an unset word ends the call before a scope is opened; entry
 * points take their function from the caller. The one live instance sits in a file-level pointer,
 * where services without a context argument can reach it. Closing a window runs a callback too,
 * since the plug-in has to release the data it keeps for that window.
 */
#include "host_stand_in.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "function_word.h"
#include "platform.h"
#include "plugin_calls.h"
#include "service_call.h"

#ifndef TOLVERN_HOST_BUILD_RESOURCES
// Used only when the build defines no path. Being relative, it is resolved against the working
// directory at the time a file is opened.
#define TOLVERN_HOST_BUILD_RESOURCES "resources"
#endif

namespace tolvern_host {

namespace {
HostStandIn* gActive = nullptr;

bool FolderHas(const std::string& folder, const char* name) {
  std::FILE* file = std::fopen((folder + "/" + name).c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  std::fclose(file);
  return true;
}
}  // namespace

HostStandIn* HostStandIn::Active() { return gActive; }

// Tries the folder beside the executable first, so a copied program finds the resources that
// travel with it. The build's path is returned without a check, so a missing folder shows up only
// when something is loaded from it.
std::string HostStandIn::DefaultResourcesFolder() {
  std::string beside = ExecutableDirectory();
  if (!beside.empty()) {
    beside += "/resources";
    // One known file stands for the whole folder: a "resources" folder without this bitmap is
    // passed over.
    if (FolderHas(beside, "BEZL_W_10.PBM")) {
      return beside;
    }
  }
  return TOLVERN_HOST_BUILD_RESOURCES;
}

HostStandIn::HostStandIn(std::string resourcesFolder) : resourcesFolder_(std::move(resourcesFolder)) {
  // Checked at run time in every build, not with an assert: a second instance would take over the
  // pointer, and services called for the first would then work on the wrong state.
  if (gActive != nullptr) {
    std::fprintf(stderr, "tolvern host stand-in: a second HostStandIn while one is active\n");
    std::abort();
  }
  gActive = this;
  // Names the memory that the host shares with the plug-in, so that log lines can show a stable
  // label in place of an address that changes from run to run. The parts are members, so these
  // addresses hold for the life of the instance.
  addresses_.AddRegion(table_.data(), host_abi::kServiceTableBytes, "service-table");
  addresses_.AddRegion(records_.record(), records_.recordBytes(), "plugin-record");
  addresses_.AddRegion(records_.info(), records_.infoBytes(), "plugin-info");
  addresses_.AddRegion(windows_.fallbackDataWord(), sizeof(std::uint32_t), "window-data");
}

// Clearing the pointer lets a later HostStandIn be constructed, for example one per test in the
// same process.
HostStandIn::~HostStandIn() { gActive = nullptr; }

// ---- callbacks

namespace {
// Maps a record word to the name used in fault messages. A word without a case still gives a
// usable message, because the number is printed beside the name.
const char* CallbackName(std::size_t word) {
  switch (word) {
    case host_abi::plugin_record::kWindowDataReleaseWord:
      return "MapWindowDataRelease";
    case host_abi::plugin_record::kWindowDataCreateWord:
      return "MapWindowDataCreate";
    case host_abi::plugin_record::kDrawFrameWord:
      return "MapDrawFrame";
    case host_abi::plugin_record::kMouseClickWord:
      return "MapMouseClick";
    case host_abi::plugin_record::kNullCallbackWord:
      return "MapNullCallback";
    case host_abi::plugin_record::kKeyPressWord:
      return "MapKeyPress";
    default:
      return "callback";
  }
}

// The callback in `word`, or null after recording the broken rule.
template <typename Fn>
Fn CallbackIn(const HostRecords& records, HostFaults& faults, std::size_t word) {
  // The address check must come before the conversion below, which would otherwise make a callable
  // pointer out of an unset word.
  if (records.CallbackAddress(word) == nullptr) {
    faults.RuleBroken(std::string("callback ") + CallbackName(word) + " (record word " + std::to_string(word) +
                      ") is not set");
    return nullptr;
  }
  return WordFunction<Fn>(records.RecordWord(word));
}

}  // namespace

// An empty result means that the callback was not called, which keeps it apart from a plug-in that
// ran and returned 0. The other callbacks that return a value follow the same pattern.
std::optional<std::int32_t> HostStandIn::CallKeyPress(std::int32_t keyCode) {
  const auto fn = CallbackIn<host_abi::KeyPressFn>(records_, faults_, host_abi::plugin_record::kKeyPressWord);
  if (fn == nullptr) {
    return std::nullopt;
  }
  // Opened before the call so that services the plug-in calls from inside the callback fall within
  // this scope. The -1 fills the slot argument, as a callback has no place in the service table.
  CallScope scope(*this, CallKind::Callback, -1, "MapKeyPress", {logged::Int(keyCode)});
  std::int32_t result = plugin_calls::KeyPress(fn, keyCode);
  scope.Result(logged::Int(result));
  return result;
}

std::optional<std::int32_t> HostStandIn::CallMouseClick(std::uint32_t window, std::int32_t x, std::int32_t y,
                                                        std::int32_t unused) {
  const auto fn = CallbackIn<host_abi::MouseClickFn>(records_, faults_, host_abi::plugin_record::kMouseClickWord);
  if (fn == nullptr) {
    return std::nullopt;
  }
  // Logged in the order in which the plug-in receives the values, with the unused one ahead of x
  // and y, which differs from this method's own parameter order.
  CallScope scope(*this, CallKind::Callback, -1, "MapMouseClick",
                  {logged::Code(window), logged::Int(unused), logged::Int(x), logged::Int(y)});
  std::int32_t result = plugin_calls::MouseClick(fn, window, unused, x, y);
  scope.Result(logged::Int(result));
  return result;
}

std::optional<std::int32_t> HostStandIn::CallDrawFrame(Canvas* canvas, void* unused) {
  const auto fn = CallbackIn<host_abi::DrawFrameFn>(records_, faults_, host_abi::plugin_record::kDrawFrameWord);
  if (fn == nullptr) {
    return std::nullopt;
  }
  CallScope scope(*this, CallKind::Callback, -1, "MapDrawFrame",
                  {logged::Address(*this, unused, "addr#"), logged::Address(*this, canvas, "canvas#")});
  std::int32_t result = plugin_calls::DrawFrame(fn, unused, canvas);
  scope.Result(logged::Int(result));
  return result;
}

std::optional<std::int32_t> HostStandIn::CallNullCallback() {
  const auto fn = CallbackIn<host_abi::NullCallbackFn>(records_, faults_, host_abi::plugin_record::kNullCallbackWord);
  if (fn == nullptr) {
    return std::nullopt;
  }
  CallScope scope(*this, CallKind::Callback, -1, "MapNullCallback", {});
  std::int32_t result = plugin_calls::NullCallback(fn);
  scope.Result(logged::Int(result));
  return result;
}

// The callback returns nothing, so true says only that it was run. Whether it stored anything has
// to be read from dataWord.
bool HostStandIn::CallWindowDataCreate(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord) {
  const auto fn =
      CallbackIn<host_abi::WindowDataCreateFn>(records_, faults_, host_abi::plugin_record::kWindowDataCreateWord);
  if (fn == nullptr) {
    return false;
  }
  CallScope scope(*this, CallKind::Callback, -1, "MapWindowDataCreate",
                  {logged::Code(kindCode), logged::Code(classCode), logged::Address(*this, dataWord, "data-word#")});
  plugin_calls::WindowDataCreate(fn, kindCode, classCode, dataWord);
  return true;
}

bool HostStandIn::CallWindowDataRelease(std::uint32_t* dataWord) {
  const auto fn =
      CallbackIn<host_abi::WindowDataReleaseFn>(records_, faults_, host_abi::plugin_record::kWindowDataReleaseWord);
  if (fn == nullptr) {
    return false;
  }
  CallScope scope(*this, CallKind::Callback, -1, "MapWindowDataRelease",
                  {logged::Address(*this, dataWord, "data-word#")});
  plugin_calls::WindowDataRelease(fn, dataWord);
  return true;
}

std::int32_t HostStandIn::CallSdkVersion(host_abi::GetSdkVersionFn fn) {
  CallScope scope(*this, CallKind::EntryPoint, -1, "DLLGetSDKVersion", {});
  std::int32_t result = plugin_calls::GetSdkVersion(fn);
  scope.Result(logged::Int(result));
  return result;
}

std::int32_t HostStandIn::CallInitPrivate(host_abi::InitPrivateFn fn, std::int32_t referenceNumber) {
  // Stored before the call, so referenceNumber() already gives the new value while the plug-in's
  // entry point is running. It stays stored whatever the entry point returns.
  referenceNumber_ = referenceNumber;
  CallScope scope(*this, CallKind::EntryPoint, -1, "DLLInitPrivate",
                  {logged::Address(*this, table_.data(), nullptr), logged::Int(referenceNumber)});
  std::int32_t result = plugin_calls::InitPrivate(fn, table_.data(), referenceNumber);
  scope.Result(logged::Int(result));
  return result;
}

std::int32_t HostStandIn::CallReferenceNumber(host_abi::GetReferenceNumberFn fn) {
  CallScope scope(*this, CallKind::EntryPoint, -1, "DLLGetReferenceNumber", {});
  std::int32_t result = plugin_calls::GetReferenceNumber(fn);
  scope.Result(logged::Int(result));
  return result;
}

std::int32_t HostStandIn::CallInit(host_abi::InitFn fn, std::uint32_t value) {
  // Logs the same two addresses that are passed below. The plug-in gets pointers to the host's own
  // record and info, not copies, so what it writes there is what the callbacks above later read.
  CallScope scope(*this, CallKind::EntryPoint, -1, "DLLInit",
                  {logged::Address(*this, records_.record(), nullptr), logged::Address(*this, records_.info(), nullptr),
                   logged::Code(value)});
  std::int32_t result = plugin_calls::Init(fn, records_.record(), records_.info(), value);
  scope.Result(logged::Int(result));
  return result;
}

std::int32_t HostStandIn::CallKill(host_abi::KillFn fn) {
  CallScope scope(*this, CallKind::EntryPoint, -1, "DLLKill", {});
  std::int32_t result = plugin_calls::Kill(fn);
  scope.Result(logged::Int(result));
  return result;
}

// ---- windows

void HostStandIn::CloseWindow(HostWindow& window) {
  // Makes closing repeatable: a second close returns here, and the plug-in is not asked to release
  // the same data twice.
  if (!window.open) {
    return;
  }
  // Windows of other classes hold no plug-in data and are closed without a callback. If the
  // release callback is not set, the fault is recorded and the window still closes.
  if (window.pluginClass) {
    CallWindowDataRelease(&window.dataWord);
  }
  // Cleared after the release, so the window still counts as open while the callback runs and
  // DataWindow() can still find it.
  window.open = false;
}

void HostStandIn::DestroyWindow(std::uint32_t reference) {
  HostWindow* window = windows_.Find(reference);
  // An unknown reference is ignored, and one of a window already closed ends in CloseWindow's own
  // check.
  if (window != nullptr) {
    CloseWindow(*window);
  }
}

// ---- the simulation

void HostStandIn::SetOwnPosition(GeoDegrees position) { world_.ownPosition = HostPositionFromDegrees(position); }

// Stores both values as given, without the conversion from degrees that SetOwnPosition applies.
void HostStandIn::SetOwnPositionArcSeconds(double latitude, double hostLongitude) {
  world_.ownPosition.latitude = latitude;
  world_.ownPosition.longitude = hostLongitude;
}

}  // namespace tolvern_host
