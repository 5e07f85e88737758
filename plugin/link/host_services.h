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

// One typed call per service of TOLVERN_HOST_SERVICES (host_abi.h), named
// Host<Name>, with the parameters listed there: HostDrawText(canvas,
// fontName, x, y, colour, text) calls slot 14. HostGetObjectList leaves
// *head as the caller set it when its slot is empty.
#define TOLVERN_DECLARE_HOST_CALL(Name, SlotNumber, Result, Parameters, Arguments) Result Host##Name Parameters;
TOLVERN_HOST_SERVICES(TOLVERN_DECLARE_HOST_CALL)
#undef TOLVERN_DECLARE_HOST_CALL
