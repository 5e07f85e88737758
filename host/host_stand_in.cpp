/*
 * Plays the host's side of the plug-in interface and logs the calls made through it. The
 * constructor prepares a service table, a plug-in record and an info block; the entry-point
 * methods pass these to the plug-in, and the callback methods call the functions it stored in the
 * record. A Scope around each such call adds a log entry and tracks nesting. DLLInit has to fill
 * the record before a callback can run. One host may exist at a time, because a trapped call
 * brings just a slot number and reaches its host through gActive.
 */
#include "host_stand_in.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_internals.h"
#include "hostile/hostile_host.h"
#include "platform.h"

#ifndef TOLVERN_HOST_BUILD_RESOURCES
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

// Takes the folder next to the executable only if one particular file can be opened there, so a
// folder that merely exists is passed over. The path fixed at build time is returned without such
// a test.
std::string HostStandIn::DefaultResourcesFolder() {
  std::string beside = ExecutableDirectory();
  if (!beside.empty()) {
    beside += "/resources";
    if (FolderHas(beside, "BEZL_W_10.PBM")) {
      return beside;
    }
  }
  return TOLVERN_HOST_BUILD_RESOURCES;
}

HostStandIn::HostStandIn(std::string resourcesFolder) : resources_(std::move(resourcesFolder)) {
  if (gActive != nullptr) {
    std::fprintf(stderr, "tolvern host stand-in: a second HostStandIn while one is active\n");
    std::abort();
  }
  gActive = this;
  Internals::InstallTraps(fullTable_);
  // Services go in after the traps, so a slot that both write keeps its service.
  Internals::InstallServices(fullTable_);
  // The plug-in is given table_; fullTable_ stays complete, so that restoreSlot can copy an
  // emptied entry back.
  table_ = fullTable_;
  record_.fill(kRecordSentinel);
  info_.fill(kInfoSentinel);
  // Regions let addressName print a fixed name for memory whose address differs between runs. They
  // hold raw addresses of this object's members, so they would be wrong for a copied or moved
  // object.
  regions_.push_back({reinterpret_cast<std::uintptr_t>(table_.data()), sizeof table_, "service-table"});
  regions_.push_back({reinterpret_cast<std::uintptr_t>(record_.data()), sizeof record_, "plugin-record"});
  regions_.push_back({reinterpret_cast<std::uintptr_t>(info_.data()), sizeof info_, "plugin-info"});
  regions_.push_back({reinterpret_cast<std::uintptr_t>(&fallbackWindowData_), sizeof fallbackWindowData_,
                      "window-data"});
}

HostStandIn::~HostStandIn() { gActive = nullptr; }

// ---- failure injection

void HostStandIn::overrideResult(ServiceSlot slot, std::int32_t value) {
  intOverrides_[static_cast<std::uint32_t>(slot)] = value;
}
void HostStandIn::overrideReal(ServiceSlot slot, double value) {
  realOverrides_[static_cast<std::uint32_t>(slot)] = value;
}
void HostStandIn::clearOverride(ServiceSlot slot) {
  intOverrides_.erase(static_cast<std::uint32_t>(slot));
  realOverrides_.erase(static_cast<std::uint32_t>(slot));
}
void HostStandIn::emptySlot(ServiceSlot slot) { table_.at(static_cast<std::uint32_t>(slot)) = 0; }
void HostStandIn::restoreSlot(ServiceSlot slot) {
  auto index = static_cast<std::uint32_t>(slot);
  table_.at(index) = fullTable_.at(index);
}

// Leaves value untouched when the slot has no override, so a caller may load its normal result
// beforehand.
bool HostStandIn::Internals::OverriddenInt(const HostStandIn& host, ServiceSlot slot, std::int32_t& value) {
  auto found = host.intOverrides_.find(static_cast<std::uint32_t>(slot));
  if (found == host.intOverrides_.end()) {
    return false;
  }
  value = found->second;
  return true;
}
bool HostStandIn::Internals::OverriddenReal(const HostStandIn& host, ServiceSlot slot, double& value) {
  auto found = host.realOverrides_.find(static_cast<std::uint32_t>(slot));
  if (found == host.realOverrides_.end()) {
    return false;
  }
  value = found->second;
  return true;
}

// ---- the log

std::vector<const CallRecord*> HostStandIn::callsTo(ServiceSlot slot) const {
  std::vector<const CallRecord*> calls;
  for (const CallRecord& record : log_) {
    if (record.kind == CallKind::Service && record.slot == static_cast<std::int32_t>(slot)) {
      // These point at the log's own records, not at copies, and are good only while those records
      // stay in place.
      calls.push_back(&record);
    }
  }
  return calls;
}

// Counts calls from the plug-in to the host, trapped ones included. Callbacks and entry points go
// the other way and are left out.
std::size_t HostStandIn::serviceCallCount() const {
  std::size_t count = 0;
  for (const CallRecord& record : log_) {
    if (record.kind == CallKind::Service || record.kind == CallKind::Trap) {
      ++count;
    }
  }
  return count;
}

void HostStandIn::nameAddress(const void* address, const std::string& name) {
  names_[reinterpret_cast<std::uintptr_t>(address)] = name;
}

// Tries the fixed regions, then the names already given, and last makes a name from role and
// stores it, so that the same address reads the same later. A role ending in # is numbered from
// its first address: canvas#1, canvas#2. Any other non-empty role gets a number from its second
// address on: icon, then icon#2.
std::string HostStandIn::addressName(const void* address, const char* role) {
  if (address == nullptr) {
    return "null";
  }
  auto at = reinterpret_cast<std::uintptr_t>(address);
  for (const Region& region : regions_) {
    // Subtracting after the lower-bound test avoids base + bytes, which could wrap at the top of
    // the address space. An address 8 bytes into the table gives service-table+8.
    if (at >= region.base && at - region.base < region.bytes) {
      std::size_t offset = at - region.base;
      return offset == 0 ? region.name : region.name + "+" + std::to_string(offset);
    }
  }
  auto named = names_.find(at);
  if (named != names_.end()) {
    return named->second;
  }
  std::string base = role != nullptr ? role : "addr#";
  std::int32_t count = ++nameCounts_[base];
  std::string name = base;
  if (!base.empty() && base.back() == '#') {
    name += std::to_string(count);
  } else if (count > 1) {
    name += "#" + std::to_string(count);
  }
  names_[at] = name;
  return name;
}

// Logs the call before it runs, so entries stand in the order in which calls start. index_ is read
// before the push and is therefore the new record's position; it stays right when nested calls
// make the log grow. The depth is stored before it is raised, so calls made inside this one are
// recorded one deeper.
HostStandIn::Internals::Scope::Scope(HostStandIn& host, CallKind kind, std::int32_t slot, const char* name,
                                     std::vector<CallArgument> arguments)
    : host_(host), index_(host.log_.size()) {
  CallRecord record;
  record.kind = kind;
  record.slot = slot;
  record.name = name;
  record.arguments = std::move(arguments);
  record.depth = host.depth_;
  host.log_.push_back(std::move(record));
  ++host.depth_;
}

HostStandIn::Internals::Scope::~Scope() { --host_.depth_; }

void HostStandIn::Internals::Scope::Result(CallArgument result) {
  // If the log was shortened during the call, the result is dropped instead of being written past
  // the end.
  if (index_ < host_.log_.size()) {
    host_.log_[index_].hasResult = true;
    host_.log_[index_].result = std::move(result);
  }
}

void HostStandIn::Internals::Scope::Note(const std::string& note) {
  if (index_ < host_.log_.size()) {
    host_.log_[index_].note = note;
  }
}

CallArgument HostStandIn::Internals::Int(std::int32_t value) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Integer;
  argument.value = static_cast<std::uint32_t>(value);
  return argument;
}
CallArgument HostStandIn::Internals::Code(std::uint32_t value) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Code;
  argument.value = value;
  return argument;
}
CallArgument HostStandIn::Internals::Real(double value) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Real;
  argument.real = value;
  return argument;
}
CallArgument HostStandIn::Internals::Measured(double value) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Measured;
  argument.real = value;
  return argument;
}
CallArgument HostStandIn::Internals::Address(HostStandIn& host, const void* address, const char* role) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Address;
  argument.value = Word(address);
  argument.symbol = host.addressName(address, role);
  return argument;
}
// Null text keeps the Address kind and the symbol "null", which tells it apart from an empty
// string.
CallArgument HostStandIn::Internals::Text(HostStandIn& host, const char* text, const char* role) {
  CallArgument argument = Address(host, text, role);
  if (text != nullptr) {
    argument.kind = CallArgument::Kind::Text;
    argument.text = text;  // the plug-in promises a terminating zero
  }
  return argument;
}

// Keeps the low 32 bits, which are the whole address where pointers are 32 bits wide.
std::uint32_t HostStandIn::Internals::Word(const void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

void HostStandIn::Internals::Trap(std::uint32_t slot) {
  HostStandIn* host = gActive;
  if (host == nullptr) {
    std::fprintf(stderr, "tolvern host stand-in: unused service slot %u called with no host active\n",
                 static_cast<unsigned>(slot));
    return;
  }
  host->trapped_.push_back(slot);
  Scope scope(*host, CallKind::Trap, static_cast<std::int32_t>(slot), "trap", {});
  scope.Result(Int(0));
}

void HostStandIn::Internals::ProtocolError(HostStandIn& host, const std::string& message) {
  host.protocolErrors_.push_back(message);
}

// ---- records

std::string HostStandIn::infoText(std::size_t offset) const {
  std::string text;
  // The text ends at a zero, at the full field length or at the end of info_, whichever comes
  // first, so a field left without a zero is still read within bounds.
  for (std::size_t i = 0; i < host_abi::plugin_info::kTextFieldBytes && offset + i < info_.size(); ++i) {
    char c = static_cast<char>(info_[offset + i]);
    if (c == '\0') {
      break;
    }
    text += c;
  }
  return text;
}

std::int32_t HostStandIn::infoValue() const {
  std::int32_t value = 0;
  std::memcpy(&value, info_.data() + host_abi::plugin_info::kValueOffset, sizeof value);
  return value;
}

// ---- callbacks

void* HostStandIn::callbackAddress(std::size_t word) const {
  // Zero and the sentinel both count as no callback. at() throws for a word beyond the record.
  std::uint32_t value = record_.at(word);
  if (value == 0 || value == kRecordSentinel) {
    return nullptr;
  }
  return WordFunction<void*>(value);
}

namespace {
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
}  // namespace

// Declares fn in the calling method and, when the word is not set, notes a protocol error and
// returns from that method. The {} becomes an empty optional there, distinct from a callback that
// returned 0. Use it before the Scope, so that a callback that was not made leaves no log entry.
#define TOLVERN_HOST_CALLBACK(FnType, word, fn)                                                           \
  auto fn = WordFunction<FnType>(record_.at(word));                                                        \
  if (callbackAddress(word) == nullptr) {                                                                  \
    Internals::ProtocolError(*this, std::string("callback ") + CallbackName(word) + " (record word " +     \
                                        std::to_string(word) + ") is not set");                            \
    return {};                                                                                             \
  }

std::optional<std::int32_t> HostStandIn::callKeyPress(std::int32_t keyCode) {
  TOLVERN_HOST_CALLBACK(host_abi::KeyPressFn, host_abi::plugin_record::kKeyPressWord, fn)
  Internals::Scope scope(*this, CallKind::Callback, -1, "MapKeyPress", {Internals::Int(keyCode)});
  std::int32_t result = hostile::CallPlugin("MapKeyPress", fn, keyCode);
  scope.Result(Internals::Int(result));
  return result;
}

// The plug-in's function takes the unused argument second, ahead of x and y, so the log and the
// call both differ from this method's own parameter order.
std::optional<std::int32_t> HostStandIn::callMouseClick(std::uint32_t window, std::int32_t x, std::int32_t y,
                                                        std::int32_t unused) {
  TOLVERN_HOST_CALLBACK(host_abi::MouseClickFn, host_abi::plugin_record::kMouseClickWord, fn)
  Internals::Scope scope(*this, CallKind::Callback, -1, "MapMouseClick",
                         {Internals::Code(window), Internals::Int(unused), Internals::Int(x), Internals::Int(y)});
  std::int32_t result = hostile::CallPlugin("MapMouseClick", fn, window, unused, x, y);
  scope.Result(Internals::Int(result));
  return result;
}

std::optional<std::int32_t> HostStandIn::callDrawFrame(Canvas* canvas, void* unused) {
  TOLVERN_HOST_CALLBACK(host_abi::DrawFrameFn, host_abi::plugin_record::kDrawFrameWord, fn)
  Internals::Scope scope(*this, CallKind::Callback, -1, "MapDrawFrame",
                         {Internals::Address(*this, unused, "addr#"), Internals::Address(*this, canvas, "canvas#")});
  std::int32_t result = hostile::CallPlugin("MapDrawFrame", fn, unused, canvas);
  scope.Result(Internals::Int(result));
  return result;
}

std::optional<std::int32_t> HostStandIn::callNullCallback() {
  TOLVERN_HOST_CALLBACK(host_abi::NullCallbackFn, host_abi::plugin_record::kNullCallbackWord, fn)
  Internals::Scope scope(*this, CallKind::Callback, -1, "MapNullCallback", {});
  std::int32_t result = hostile::CallPlugin("MapNullCallback", fn);
  scope.Result(Internals::Int(result));
  return result;
}

// No result is taken from the callback; the bool tells only whether it was made. dataWord has to
// stay valid throughout the call.
bool HostStandIn::callWindowDataCreate(std::uint32_t kindCode, std::uint32_t classCode, std::uint32_t* dataWord) {
  auto fn = WordFunction<host_abi::WindowDataCreateFn>(record_.at(host_abi::plugin_record::kWindowDataCreateWord));
  if (callbackAddress(host_abi::plugin_record::kWindowDataCreateWord) == nullptr) {
    Internals::ProtocolError(*this, "callback MapWindowDataCreate (record word 4) is not set");
    return false;
  }
  Internals::Scope scope(*this, CallKind::Callback, -1, "MapWindowDataCreate",
                         {Internals::Code(kindCode), Internals::Code(classCode),
                          Internals::Address(*this, dataWord, "data-word#")});
  hostile::CallPlugin("MapWindowDataCreate", fn, kindCode, classCode, dataWord);
  return true;
}

bool HostStandIn::callWindowDataRelease(std::uint32_t* dataWord) {
  auto fn = WordFunction<host_abi::WindowDataReleaseFn>(record_.at(host_abi::plugin_record::kWindowDataReleaseWord));
  if (callbackAddress(host_abi::plugin_record::kWindowDataReleaseWord) == nullptr) {
    Internals::ProtocolError(*this, "callback MapWindowDataRelease (record word 2) is not set");
    return false;
  }
  Internals::Scope scope(*this, CallKind::Callback, -1, "MapWindowDataRelease",
                         {Internals::Address(*this, dataWord, "data-word#")});
  hostile::CallPlugin("MapWindowDataRelease", fn, dataWord);
  return true;
}

#undef TOLVERN_HOST_CALLBACK

std::int32_t HostStandIn::callSdkVersion(host_abi::GetSdkVersionFn fn) {
  Internals::Scope scope(*this, CallKind::EntryPoint, -1, "DLLGetSDKVersion", {});
  std::int32_t result = hostile::CallPlugin("DLLGetSDKVersion", fn);
  scope.Result(Internals::Int(result));
  return result;
}

std::int32_t HostStandIn::callInitPrivate(host_abi::InitPrivateFn fn, std::int32_t referenceNumber) {
  // Stored before the call, so that it is already in place for services the plug-in uses while
  // DLLInitPrivate runs.
  referenceNumber_ = referenceNumber;
  // The table needs no role, since addressName finds it as a region before it would look at one.
  Internals::Scope scope(*this, CallKind::EntryPoint, -1, "DLLInitPrivate",
                         {Internals::Address(*this, table_.data(), nullptr), Internals::Int(referenceNumber)});
  std::int32_t result = hostile::CallPlugin("DLLInitPrivate", fn, table_.data(), referenceNumber);
  scope.Result(Internals::Int(result));
  return result;
}

std::int32_t HostStandIn::callReferenceNumber(host_abi::GetReferenceNumberFn fn) {
  Internals::Scope scope(*this, CallKind::EntryPoint, -1, "DLLGetReferenceNumber", {});
  std::int32_t result = hostile::CallPlugin("DLLGetReferenceNumber", fn);
  scope.Result(Internals::Int(result));
  return result;
}

// Hands over the record and info block for the plug-in to write into. As long as the record holds
// nothing but sentinels, callbackAddress returns null for its words and the callback methods
// report errors.
std::int32_t HostStandIn::callInit(host_abi::InitFn fn, std::uint32_t value) {
  Internals::Scope scope(*this, CallKind::EntryPoint, -1, "DLLInit",
                         {Internals::Address(*this, record_.data(), nullptr),
                          Internals::Address(*this, info_.data(), nullptr), Internals::Code(value)});
  std::int32_t result = hostile::CallPlugin("DLLInit", fn, record_.data(), info_.data(), value);
  scope.Result(Internals::Int(result));
  return result;
}

// Closes no windows: a caller that wants the release callbacks to run before DLLKill has to
// destroy the windows first.
std::int32_t HostStandIn::callKill(host_abi::KillFn fn) {
  Internals::Scope scope(*this, CallKind::EntryPoint, -1, "DLLKill", {});
  std::int32_t result = hostile::CallPlugin("DLLKill", fn);
  scope.Result(Internals::Int(result));
  return result;
}

// ---- windows

const HostWindow* HostStandIn::openWindow() const {
  // Searches from the back, so of several open windows the one added last is returned. Closed
  // windows may still be in the list.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->open) {
      return &*it;
    }
  }
  return nullptr;
}

// Finds closed windows too, so a caller for whom that matters has to check open.
HostWindow* HostStandIn::Internals::FindWindow(HostStandIn& host, std::uint32_t reference) {
  for (HostWindow& window : host.windows_) {
    if (window.reference == reference) {
      return &window;
    }
  }
  return nullptr;
}

void HostStandIn::Internals::CloseWindow(HostStandIn& host, HostWindow& window) {
  if (!window.open) {
    return;
  }
  // The release comes first, so the window still counts as open while the plug-in handles its
  // data. The result is ignored: if no release callback is set, the error is noted and the window
  // closes all the same.
  if (window.pluginClass) {
    host.callWindowDataRelease(&window.dataWord);
  }
  window.open = false;
}

void HostStandIn::destroyWindow(std::uint32_t reference) {
  HostWindow* window = Internals::FindWindow(*this, reference);
  if (window != nullptr) {
    Internals::CloseWindow(*this, *window);
  }
}

// ---- the simulation

void HostStandIn::setOwnPosition(GeoDegrees position) { ownPosition_ = HostPositionFromDegrees(position); }

// Stores both numbers as given, without the conversion that setOwnPosition applies to degrees.
void HostStandIn::setOwnPositionArcSeconds(double latitude, double hostLongitude) {
  ownPosition_.latitude = latitude;
  ownPosition_.longitude = hostLongitude;
}

}  // namespace tolvern_host
