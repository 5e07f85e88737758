// The stand-in's record of every call across the host boundary, in order:
// host services the plug-in called (and traps of unused slots), callbacks
// and entry points the host called. Addresses are rendered by role
// ("canvas#1", "font-name", "node#2.3+232", "addr#4"), never as numbers, so
// the text of one scenario is the same on every platform and every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvern_host {

enum class CallKind {
  Service,     // a used slot of the service table, called by the plug-in
  Trap,        // an unused slot, called by the plug-in: always a fault
  Callback,    // a PluginRecord callback, called by the host
  EntryPoint,  // an exported entry point, called by the host
};

struct CallArgument {
  // Real renders the shortest text that reads back exactly; Measured (a
  // value the stand-in computed with the platform's maths library, such as a
  // distance) renders with two decimals, so last-bit differences between
  // platforms' libraries do not show.
  enum class Kind { Integer, Code, Address, Real, Measured, Text };
  Kind kind = Kind::Integer;
  std::uint32_t value = 0;  // Integer (as signed 32 bits), Code, Address (raw, for in-process checks)
  double real = 0.0;        // Real, Measured
  std::string symbol;       // Address and Text: the address's role name
  std::string text;         // Text: the zero-terminated text read at the address
};

struct CallRecord {
  CallKind kind = CallKind::Service;
  std::int32_t slot = -1;  // service slot, or -1 for callbacks and entry points
  std::string name;        // "HostDrawText", "trap", "MapKeyPress", "DLLInit"
  std::vector<CallArgument> arguments;
  bool hasResult = false;
  CallArgument result;
  std::int32_t depth = 0;  // 1 + depth of the call it happened inside
  std::string note;        // what the host did, e.g. "list#1: 3 nodes"; rendered after "; "

  // One line, e.g. "svc 14 HostDrawText(canvas#1, font-name \"FTTINY7.RAW\",
  // 30, 160, 0x00719780, text \"RANGE 150 NM\") = 1".
  std::string Render() const;
};

// Renders a double the shortest way that reads back to the same value.
std::string RenderReal(double value);

// All records rendered, one per line, each line ended by "\n".
std::string RenderLog(const std::vector<CallRecord>& records);

}  // namespace tolvern_host
