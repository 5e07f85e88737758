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
         (std::uint32_t{static_cast<unsigned char>(text[2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(text[3])};
}
constexpr std::uint32_t kWindowKindCode = FourCharCode("wind");
constexpr std::uint32_t kBitmapClassCode = FourCharCode("bmap");
static_assert(kWindowKindCode == 0x77696E64 && kBitmapClassCode == 0x626D6170);

constexpr std::int32_t kSdkVersion = 200;

// The host's table of service entry points: one 4-byte address per slot.
constexpr std::size_t kServiceSlotCount = 547;
constexpr std::size_t kServiceTableBytes = kServiceSlotCount * 4;
static_assert(kServiceTableBytes == 2188);

// The slots the plug-in calls; no other slot is ever called.
enum class ServiceSlot : std::uint32_t {
  GetWindowData = 0,
  RegisterWindowClass = 5,
  PresentCanvas = 9,
  LoadFont = 13,
  DrawText = 14,
  LoadImage = 23,
  DrawImage = 24,
  FreeImage = 28,
  GetObjectList = 79,
  FreeObjectList = 102,
  GetOwnVehicle = 115,
  GetVehiclePosition = 118,
  IsActive = 189,
  CreateWindow = 194,
  DestroyWindow = 206,
  Distance = 214,
  FrameTime = 277,
  FreeFont = 527,
};
constexpr ServiceSlot kUsedServiceSlots[] = {
    ServiceSlot::GetWindowData,  ServiceSlot::RegisterWindowClass, ServiceSlot::PresentCanvas,
    ServiceSlot::LoadFont,       ServiceSlot::DrawText,            ServiceSlot::LoadImage,
    ServiceSlot::DrawImage,      ServiceSlot::FreeImage,           ServiceSlot::GetObjectList,
    ServiceSlot::FreeObjectList, ServiceSlot::GetOwnVehicle,       ServiceSlot::GetVehiclePosition,
    ServiceSlot::IsActive,       ServiceSlot::CreateWindow,        ServiceSlot::DestroyWindow,
    ServiceSlot::Distance,       ServiceSlot::FrameTime,           ServiceSlot::FreeFont,
};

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

// Host services, by slot. Every argument and result is a 32-bit value or
// address, except the two floating-point results.
using GetWindowDataFn = std::uint32_t*(TOLVERN_CALL*)(std::int32_t referenceNumber);
using RegisterWindowClassFn = std::int32_t(TOLVERN_CALL*)(std::uint32_t value, std::uint32_t kindCode,
                                                          std::uint32_t classCode);
using PresentCanvasFn = std::int32_t(TOLVERN_CALL*)(Canvas* canvas);
using LoadFontFn = std::int32_t(TOLVERN_CALL*)(char* fontName);
using DrawTextFn = std::int32_t(TOLVERN_CALL*)(Canvas* canvas, char* fontName, std::int32_t x, std::int32_t y,
                                               std::uint32_t colour, char* text);
using LoadImageFn = std::int32_t(TOLVERN_CALL*)(char* imageName);
using DrawImageFn = std::int32_t(TOLVERN_CALL*)(Canvas* canvas, char* imageName, std::int32_t x, std::int32_t y,
                                                std::int32_t flags);
using FreeImageFn = std::int32_t(TOLVERN_CALL*)(char* imageName);
using GetObjectListFn = std::int32_t(TOLVERN_CALL*)(void** head);
using FreeObjectListFn = std::int32_t(TOLVERN_CALL*)(void* head);
using GetOwnVehicleFn = std::int32_t(TOLVERN_CALL*)(void* vehicle);
using GetVehiclePositionFn = std::int32_t(TOLVERN_CALL*)(void* vehicle, OwnPosition* position);
using IsActiveFn = std::int32_t(TOLVERN_CALL*)();
using CreateWindowFn = std::uint32_t(TOLVERN_CALL*)(std::uint32_t classCode, std::int32_t a, std::int32_t b,
                                                    std::int32_t width, std::int32_t height, std::int32_t c);
using DestroyWindowFn = std::int32_t(TOLVERN_CALL*)(std::uint32_t window);
using DistanceFn = double(TOLVERN_CALL*)(OwnPosition* own, void* objectPosition);
using FrameTimeFn = double(TOLVERN_CALL*)();
using FreeFontFn = std::int32_t(TOLVERN_CALL*)(char* fontName);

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
constexpr const char* kEntryPointNames[] = {"DLLGetSDKVersion", "DLLInitPrivate", "DLLGetReferenceNumber",
                                            "DLLInit", "DLLKill"};

// Key codes and window geometry that both sides use.
constexpr std::int32_t kKeyOpen = 88;   // "X"
constexpr std::int32_t kKeyClose = 68;  // "D"
constexpr std::int32_t kMapWindowWidth = 200;
constexpr std::int32_t kMapWindowHeight = 200;

}  // namespace host_abi
