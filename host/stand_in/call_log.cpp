/*
 * Turns recorded calls into lines of text. Each record becomes one line made of indentation, a
 * kind prefix, an optional slot, the name with its arguments, then the result and note if present.
 * Arguments and results share one renderer, which picks the format by kind. Number formatting
 * avoids the locale, so the decimal mark stays a point.
 */
#include "call_log.h"

#include <charconv>
#include <cstdio>

namespace tolvern_host {

namespace {

std::string Hex32(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
  return buffer;
}

// Bytes outside printable ASCII become hex escapes, so a line feed shows as \x0A and quoted text
// cannot break the log line.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Plain char may be signed; without this cast a byte such as 0xE9 could turn negative and
    // print as FFFFFFE9.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(byte));
      out += buffer;
    }
  }
  out += '"';
  return out;
}

std::string RenderArgument(const CallArgument& argument) {
  switch (argument.kind) {
    case CallArgument::Kind::Integer:
      return std::to_string(static_cast<std::int32_t>(argument.value));
    case CallArgument::Kind::Code: {
      std::string out = Hex32(argument.value);
      std::string chars;
      // Reads the bytes from the highest down: 0x41424344 renders as 0x41424344 'ABCD'. One
      // unprintable byte drops the character form, so 0x00719780 stays plain hex.
      for (int shift = 24; shift >= 0; shift -= 8) {
        auto c = static_cast<unsigned char>((argument.value >> shift) & 0xFFu);
        if (c < 0x20 || c >= 0x7F) {
          return out;
        }
        chars += static_cast<char>(c);
      }
      return out + " '" + chars + "'";
    }
    case CallArgument::Kind::Address:
      return argument.symbol;
    case CallArgument::Kind::Real:
      return RenderReal(argument.real);
    case CallArgument::Kind::Measured: {
      char buffer[64];
      // Fixed notation of a huge value such as 1e100 does not fit the buffer, and the argument
      // then shows as a question mark.
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, argument.real, std::chars_format::fixed, 2);
      return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
    }
    case CallArgument::Kind::Text:
      return argument.symbol + " " + Quoted(argument.text);
  }
  // Reached only if the kind holds a value outside the enumeration.
  return "?";
}

const char* KindPrefix(CallKind kind) {
  switch (kind) {
    case CallKind::Service:
      return "svc";
    case CallKind::Trap:
      return "TRAP";
    case CallKind::Callback:
      return "cb";
    case CallKind::EntryPoint:
      return "dll";
  }
  return "?";
}

}  // namespace

std::string RenderReal(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc{}) {
    return "?";
  }
  return std::string(buffer, end);
}

std::string CallRecord::Render() const {
  // Two spaces per level, so a call at depth 2 starts after four; a negative depth counts as none.
  std::string line(static_cast<std::size_t>(depth > 0 ? depth * 2 : 0), ' ');
  line += KindPrefix(kind);
  // Callbacks and entry points carry -1 and show no number, while slot 0 is still printed.
  if (slot >= 0) {
    line += ' ';
    line += std::to_string(slot);
  }
  line += ' ';
  line += name;
  line += '(';
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i != 0) {
      line += ", ";
    }
    line += RenderArgument(arguments[i]);
  }
  line += ')';
  if (hasResult) {
    line += " = ";
    line += RenderArgument(result);
  }
  if (!note.empty()) {
    line += " ; ";
    line += note;
  }
  return line;
}

std::string RenderLog(const std::vector<CallRecord>& records) {
  std::string text;
  for (const CallRecord& record : records) {
    text += record.Render();
    text += '\n';
  }
  return text;
}

}  // namespace tolvern_host
