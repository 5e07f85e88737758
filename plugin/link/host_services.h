// The plug-in's side of the host service table: the copy of the table the
// host hands over, the reference number, and one typed call per service
// the plug-in uses. Nothing outside plugin/link sees the raw table.
//
// Every Host... call reads its slot at the time of the call. A slot that is
// still empty (before DLLInitPrivate, or left 0 by the host) makes the call
// do nothing and yield 0 (0.0, or a null address), so no call ever jumps
// through a null entry.
#pragma once

#include <cstdint>

#include "link/host_abi.h"

// Copies the first 2188 bytes (547 four-byte entries) at `table` into the
// plug-in's table and stores `referenceNumber`. A null `table` empties the
// plug-in's table instead, so that every later host call does nothing.
void LinkHostServices(const void* table, std::int32_t referenceNumber);

// 0 until LinkHostServices has stored one.
std::int32_t HostReferenceNumber();

// Slot 0: address of the host's window data word, null when the host has none.
std::uint32_t* HostGetWindowData(std::int32_t referenceNumber);
// Slot 5.
std::int32_t HostRegisterWindowClass(std::uint32_t value, std::uint32_t kindCode, std::uint32_t classCode);
// Slot 9.
std::int32_t HostPresentCanvas(Canvas* canvas);
// Slot 13.
std::int32_t HostLoadFont(char* fontName);
// Slot 14: draws `text` at (x, y) of the canvas with the named font.
std::int32_t HostDrawText(Canvas* canvas, char* fontName, std::int32_t x, std::int32_t y, std::uint32_t colour,
                          char* text);
// Slot 23.
std::int32_t HostLoadImage(char* imageName);
// Slot 24.
std::int32_t HostDrawImage(Canvas* canvas, char* imageName, std::int32_t x, std::int32_t y, std::int32_t flags);
// Slot 28.
std::int32_t HostFreeImage(char* imageName);
// Slot 79: stores the first node of the host's object list (or null) in *head.
// With an empty slot *head is left as the caller set it.
std::int32_t HostGetObjectList(void** head);
// Slot 102.
std::int32_t HostFreeObjectList(void* head);
// Slot 115: fills the 16-byte block at `vehicle`.
std::int32_t HostGetOwnVehicle(void* vehicle);
// Slot 118: fills *position, in arc-seconds.
std::int32_t HostGetVehiclePosition(void* vehicle, host_abi::OwnPosition* position);
// Slot 189.
std::int32_t HostIsActive();
// Slot 194: the new window's reference.
std::uint32_t HostCreateWindow(std::uint32_t classCode, std::int32_t a, std::int32_t b, std::int32_t width,
                               std::int32_t height, std::int32_t c);
// Slot 206.
std::int32_t HostDestroyWindow(std::uint32_t window);
// Slot 214: distance between two position records, in the host's unit.
double HostDistance(host_abi::OwnPosition* own, void* objectPosition);
// Slot 277: seconds since the last frame.
double HostFrameTime();
// Slot 527.
std::int32_t HostFreeFont(char* fontName);
