#include "link/host_services.h"

#include <cstring>

namespace {

using host_abi::ServiceSlot;

// The plug-in's copy of the host's table, one 4-byte entry point per slot.
// Zero-initialised at load, so every slot reads as empty until linked.
std::uint32_t serviceTable[host_abi::kServiceSlotCount];
static_assert(sizeof(serviceTable) == host_abi::kServiceTableBytes);

std::int32_t referenceNumber;

// The entry point in `slot`, or null when the slot is empty. The entry is
// copied bytewise into the function pointer, which is 4 bytes on the host's
// platform like the entry itself.
template <typename Fn>
Fn ServiceEntry(ServiceSlot slot) {
  static_assert(sizeof(Fn) == sizeof(std::uint32_t));
  Fn fn;
  std::memcpy(&fn, &serviceTable[static_cast<std::uint32_t>(slot)], sizeof fn);
  return fn;
}

// Calls the service in `slot` with `args`, or yields a zero result when the
// slot is empty.
template <typename Fn, typename... Args>
auto CallService(ServiceSlot slot, Args... args) {
  const Fn fn = ServiceEntry<Fn>(slot);
  using Result = decltype(fn(args...));
  if (fn == nullptr) {
    return Result{};
  }
  return fn(args...);
}

}  // namespace

void LinkHostServices(const void* table, std::int32_t number) {
  if (table == nullptr) {
    std::memset(serviceTable, 0, sizeof serviceTable);
  } else {
    std::memcpy(serviceTable, table, host_abi::kServiceTableBytes);
  }
  referenceNumber = number;
}

std::int32_t HostReferenceNumber() { return referenceNumber; }

std::uint32_t* HostGetWindowData(std::int32_t number) {
  return CallService<host_abi::GetWindowDataFn>(ServiceSlot::GetWindowData, number);
}

std::int32_t HostRegisterWindowClass(std::uint32_t value, std::uint32_t kindCode, std::uint32_t classCode) {
  return CallService<host_abi::RegisterWindowClassFn>(ServiceSlot::RegisterWindowClass, value, kindCode,
                                                      classCode);
}

std::int32_t HostPresentCanvas(Canvas* canvas) {
  return CallService<host_abi::PresentCanvasFn>(ServiceSlot::PresentCanvas, canvas);
}

std::int32_t HostLoadFont(char* fontName) {
  return CallService<host_abi::LoadFontFn>(ServiceSlot::LoadFont, fontName);
}

std::int32_t HostDrawText(Canvas* canvas, char* fontName, std::int32_t x, std::int32_t y, std::uint32_t colour,
                          char* text) {
  return CallService<host_abi::DrawTextFn>(ServiceSlot::DrawText, canvas, fontName, x, y, colour, text);
}

std::int32_t HostLoadImage(char* imageName) {
  return CallService<host_abi::LoadImageFn>(ServiceSlot::LoadImage, imageName);
}

std::int32_t HostDrawImage(Canvas* canvas, char* imageName, std::int32_t x, std::int32_t y, std::int32_t flags) {
  return CallService<host_abi::DrawImageFn>(ServiceSlot::DrawImage, canvas, imageName, x, y, flags);
}

std::int32_t HostFreeImage(char* imageName) {
  return CallService<host_abi::FreeImageFn>(ServiceSlot::FreeImage, imageName);
}

std::int32_t HostGetObjectList(void** head) {
  return CallService<host_abi::GetObjectListFn>(ServiceSlot::GetObjectList, head);
}

std::int32_t HostFreeObjectList(void* head) {
  return CallService<host_abi::FreeObjectListFn>(ServiceSlot::FreeObjectList, head);
}

std::int32_t HostGetOwnVehicle(void* vehicle) {
  return CallService<host_abi::GetOwnVehicleFn>(ServiceSlot::GetOwnVehicle, vehicle);
}

std::int32_t HostGetVehiclePosition(void* vehicle, host_abi::OwnPosition* position) {
  return CallService<host_abi::GetVehiclePositionFn>(ServiceSlot::GetVehiclePosition, vehicle, position);
}

std::int32_t HostIsActive() { return CallService<host_abi::IsActiveFn>(ServiceSlot::IsActive); }

std::uint32_t HostCreateWindow(std::uint32_t classCode, std::int32_t a, std::int32_t b, std::int32_t width,
                               std::int32_t height, std::int32_t c) {
  return CallService<host_abi::CreateWindowFn>(ServiceSlot::CreateWindow, classCode, a, b, width, height, c);
}

std::int32_t HostDestroyWindow(std::uint32_t window) {
  return CallService<host_abi::DestroyWindowFn>(ServiceSlot::DestroyWindow, window);
}

double HostDistance(host_abi::OwnPosition* own, void* objectPosition) {
  return CallService<host_abi::DistanceFn>(ServiceSlot::Distance, own, objectPosition);
}

double HostFrameTime() { return CallService<host_abi::FrameTimeFn>(ServiceSlot::FrameTime); }

std::int32_t HostFreeFont(char* fontName) {
  return CallService<host_abi::FreeFontFn>(ServiceSlot::FreeFont, fontName);
}
