// The binary interface between the host simulator and the plug-in, as a
// 32-bit host lays it out: calling convention, service slots, record offsets
// and four-character codes. The plug-in and the host stand-in both include
// this header, so the two sides agree by construction.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the host is a 32-bit program: build with a 32-bit preset");
static_assert(sizeof(std::int32_t) == 4 && sizeof(double) == 8 && sizeof(float) == 4);

// The one place that names the calling convention of entry points, callbacks
// and host services. The host calls with the C convention: caller cleans up.
#if defined(__i386__) || defined(_M_IX86)
#define TOLVERN_CALL __attribute__((cdecl))
#else
#define TOLVERN_CALL
#endif

#if defined(_WIN32)
#define TOLVERN_EXPORT extern "C" __declspec(dllexport)
#else
#define TOLVERN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct Canvas;

namespace host_abi {

// A four-character code: the first character in the most significant byte.
constexpr std::uint32_t FourCharCode(const char (&text)[5]) {
  return (std::uint32_t{static_cast<unsigned char>(text[0])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(text[1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(text[2])} << 8) | std::uint32_t{static_cast<unsigned char>(text[3])};
}
constexpr std::uint32_t kWindowKindCode = FourCharCode("wind");
constexpr std::uint32_t kBitmapClassCode = FourCharCode("bmap");
static_assert(kWindowKindCode == 0x77696E64 && kBitmapClassCode == 0x626D6170);

constexpr std::int32_t kSdkVersion = 200;

// Positions cross the boundary in arc-seconds; the map works in degrees.
constexpr double kArcSecondsPerDegree = 3600.0;

// The host's table of service entry points: one 4-byte address per slot.
constexpr std::size_t kServiceSlotCount = 547;
constexpr std::size_t kServiceTableBytes = kServiceSlotCount * 4;
static_assert(kServiceTableBytes == 2188);

// The host services the plug-in calls, each listed once: its name (the
// service is Host<Name>), its slot, its result type, its parameters and the
// names of those parameters as an argument list. No other slot is ever
// called. Both sides are generated from this list: the slot enum and the
// function types below, the plug-in's typed Host... calls, and the
// stand-in's table entries and log names, so a service and its slot cannot
// come apart on one side only.
//
// Every argument and result is a 32-bit value or address, except the two
// floating-point results.
#define TOLVERN_HOST_SERVICES(X)                                                                                  \
  /* address of the host's window data word, null when the host has none */                                       \
  X(GetWindowData, 0, std::uint32_t*, (std::int32_t referenceNumber), (referenceNumber))                          \
  X(RegisterWindowClass, 5, std::int32_t, (std::uint32_t value, std::uint32_t kindCode, std::uint32_t classCode), \
    (value, kindCode, classCode))                                                                                 \
  X(PresentCanvas, 9, std::int32_t, (Canvas * canvas), (canvas))                                                  \
  X(LoadFont, 13, std::int32_t, (char* fontName), (fontName))                                                     \
  /* draws text at (x, y) of the canvas with the named font */                                                    \
  X(DrawText, 14, std::int32_t,                                                                                   \
    (Canvas * canvas, char* fontName, std::int32_t x, std::int32_t y, std::uint32_t colour, char* text),          \
    (canvas, fontName, x, y, colour, text))                                                                       \
  X(LoadImage, 23, std::int32_t, (char* imageName), (imageName))                                                  \
  X(DrawImage, 24, std::int32_t,                                                                                  \
    (Canvas * canvas, char* imageName, std::int32_t x, std::int32_t y, std::int32_t flags),                       \
    (canvas, imageName, x, y, flags))                                                                             \
  X(FreeImage, 28, std::int32_t, (char* imageName), (imageName))                                                  \
  /* stores the first node of the object list (or null) in *head */                                               \
  X(GetObjectList, 79, std::int32_t, (void** head), (head))                                                       \
  X(FreeObjectList, 102, std::int32_t, (void* head), (head))                                                      \
  /* fills the 16-byte block at vehicle */                                                                        \
  X(GetOwnVehicle, 115, std::int32_t, (void* vehicle), (vehicle))                                                 \
  /* fills *position, in arc-seconds */                                                                           \
  X(GetVehiclePosition, 118, std::int32_t, (void* vehicle, host_abi::OwnPosition* position), (vehicle, position)) \
  X(IsActive, 189, std::int32_t, (), ())                                                                          \
  /* the new window's reference */                                                                                \
  X(CreateWindow, 194, std::uint32_t,                                                                             \
    (std::uint32_t classCode, std::int32_t a, std::int32_t b, std::int32_t width, std::int32_t height,            \
     std::int32_t c),                                                                                             \
    (classCode, a, b, width, height, c))                                                                          \
  X(DestroyWindow, 206, std::int32_t, (std::uint32_t window), (window))                                           \
  /* distance between two position records, in the host's unit */                                                 \
  X(Distance, 214, double, (host_abi::OwnPosition * own, void* objectPosition), (own, objectPosition))            \
  /* seconds since the last frame */                                                                              \
  X(FrameTime, 277, double, (), ())                                                                               \
  X(FreeFont, 527, std::int32_t, (char* fontName), (fontName))

#define TOLVERN_SERVICE_SLOT(Name, SlotNumber, Result, Parameters, Arguments) Name = SlotNumber,
enum class ServiceSlot : std::uint32_t { TOLVERN_HOST_SERVICES(TOLVERN_SERVICE_SLOT) };
#undef TOLVERN_SERVICE_SLOT

#define TOLVERN_SERVICE_SLOT(Name, SlotNumber, Result, Parameters, Arguments) ServiceSlot::Name,
constexpr ServiceSlot kUsedServiceSlots[] = {TOLVERN_HOST_SERVICES(TOLVERN_SERVICE_SLOT)};
#undef TOLVERN_SERVICE_SLOT
static_assert(sizeof kUsedServiceSlots / sizeof kUsedServiceSlots[0] == 18);

// Every listed slot lies in the table, and no two services share one.
constexpr bool ServiceSlotsAreDistinctAndInTable() {
  for (std::size_t i = 0; i < sizeof kUsedServiceSlots / sizeof kUsedServiceSlots[0]; ++i) {
    if (static_cast<std::size_t>(kUsedServiceSlots[i]) >= kServiceSlotCount) {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (kUsedServiceSlots[j] == kUsedServiceSlots[i]) {
        return false;
      }
    }
  }
  return true;
}
static_assert(ServiceSlotsAreDistinctAndInTable());

// The service's name as the host knows it: "HostDrawText" for DrawText.
// Null for a slot the plug-in never calls.
constexpr const char* ServiceName(ServiceSlot slot) {
  switch (slot) {
#define TOLVERN_SERVICE_NAME(Name, SlotNumber, Result, Parameters, Arguments) \
  case ServiceSlot::Name:                                                     \
    return "Host" #Name;
    TOLVERN_HOST_SERVICES(TOLVERN_SERVICE_NAME)
#undef TOLVERN_SERVICE_NAME
  }
  return nullptr;
}

// The host's position record: arc-seconds, plus 8 bytes the plug-in never
// interprets. The view box corners have the same shape, in degrees.
struct OwnPosition {
  double latitude;
  double longitude;
  unsigned char extra[8];
};
static_assert(sizeof(OwnPosition) == 24);
static_assert(offsetof(OwnPosition, latitude) == 0);
static_assert(offsetof(OwnPosition, longitude) == 8);
static_assert(offsetof(OwnPosition, extra) == 16);

// The block that identifies the own vehicle; the host fills it, the
// plug-in only passes its address on.
constexpr std::size_t kOwnVehicleBytes = 16;

// PluginInfo: the description record the host owns.
namespace plugin_info {
constexpr std::size_t kTextFieldBytes = 128;
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kCompanyOffset = 128;
constexpr std::size_t kAuthorOffset = 256;
constexpr std::size_t kVersionOffset = 384;
constexpr std::size_t kContactOffset = 512;
constexpr std::size_t kValueOffset = 640;  // 32-bit integer
constexpr std::size_t kMinimumBytes = 644;
}  // namespace plugin_info

// PluginRecord: 32-bit words the host owns; the plug-in fills six of them
// with callback addresses.
namespace plugin_record {
constexpr std::size_t kWordBytes = 4;
constexpr std::size_t kMinimumWords = 18;
constexpr std::size_t kWindowDataReleaseWord = 2;
constexpr std::size_t kWindowDataCreateWord = 4;
constexpr std::size_t kDrawFrameWord = 7;
constexpr std::size_t kMouseClickWord = 11;
constexpr std::size_t kNullCallbackWord = 14;
constexpr std::size_t kKeyPressWord = 17;
constexpr std::size_t kCallbackWords[] = {kWindowDataReleaseWord, kWindowDataCreateWord, kDrawFrameWord,
                                          kMouseClickWord,        kNullCallbackWord,     kKeyPressWord};
}  // namespace plugin_record

// One node of the host's object list; the plug-in reads only these fields.
namespace object_node {
constexpr std::size_t kPositionOffset = 232;   // start of an OwnPosition-shaped record
constexpr std::size_t kLatitudeOffset = 232;   // double, arc-seconds
constexpr std::size_t kLongitudeOffset = 240;  // double, arc-seconds
constexpr std::size_t kNextOffset = 268;       // address of the next node, 0 after the last
constexpr std::size_t kMinimumBytes = 272;
}  // namespace object_node

// Host services, by slot: GetWindowDataFn for GetWindowData, and so on.
#define TOLVERN_SERVICE_TYPE(Name, SlotNumber, Result, Parameters, Arguments) \
  using Name##Fn = Result(TOLVERN_CALL*) Parameters;
TOLVERN_HOST_SERVICES(TOLVERN_SERVICE_TYPE)
#undef TOLVERN_SERVICE_TYPE

// Callbacks the plug-in stores in the PluginRecord, by word.
using WindowDataReleaseFn = void(TOLVERN_CALL*)(std::uint32_t* dataWord);
using WindowDataCreateFn = void(TOLVERN_CALL*)(std::uint32_t kindCode, std::uint32_t classCode,
                                               std::uint32_t* dataWord);
using DrawFrameFn = std::int32_t(TOLVERN_CALL*)(void* unused, Canvas* canvas);
using MouseClickFn = std::int32_t(TOLVERN_CALL*)(std::uint32_t window, std::int32_t unused, std::int32_t x,
                                                 std::int32_t y);
using NullCallbackFn = std::int32_t(TOLVERN_CALL*)();
using KeyPressFn = std::int32_t(TOLVERN_CALL*)(std::int32_t keyCode);

// The five exported entry points, looked up by these names.
using GetSdkVersionFn = std::int32_t(TOLVERN_CALL*)();
using InitPrivateFn = std::int32_t(TOLVERN_CALL*)(const void* serviceTable, std::int32_t referenceNumber);
using GetReferenceNumberFn = std::int32_t(TOLVERN_CALL*)();
using InitFn = std::int32_t(TOLVERN_CALL*)(void* pluginRecord, void* pluginInfo, std::uint32_t value);
using KillFn = std::int32_t(TOLVERN_CALL*)();
constexpr const char* kEntryPointNames[] = {"DLLGetSDKVersion", "DLLInitPrivate", "DLLGetReferenceNumber", "DLLInit",
                                            "DLLKill"};

// Key codes and window geometry that both sides use.
constexpr std::int32_t kKeyOpen = 88;   // "X"
constexpr std::int32_t kKeyClose = 68;  // "D"
constexpr std::int32_t kMapWindowWidth = 200;
constexpr std::int32_t kMapWindowHeight = 200;

}  // namespace host_abi
