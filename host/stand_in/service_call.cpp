/*
 * Ties a call's log record to a C++ scope and builds the log's form of the values that cross. A
 * CallScope opens its record when constructed, Result and Note fill it in while the call runs, and
 * the destructor closes it on each way out, exceptions included. The logged functions fill in a
 * CallArgument whose kind tells which of its fields holds the value.
 */
#include "service_call.h"

#include <utility>

namespace tolvern_host {

CallScope::CallScope(HostStandIn& host, ServiceSlot slot, std::vector<CallArgument> arguments)
    : CallScope(host, CallKind::Service, static_cast<std::int32_t>(slot), host_abi::ServiceName(slot),
                std::move(arguments)) {}

// Members are initialised in declaration order, so recorder_ has to stay declared before record_,
// whose initialiser calls Open on it.
CallScope::CallScope(HostStandIn& host, CallKind kind, std::int32_t slot, const char* name,
                     std::vector<CallArgument> arguments)
    : recorder_(host.calls()), record_(recorder_.Open(kind, slot, name, std::move(arguments))) {}

CallScope::~CallScope() { recorder_.Close(); }

void CallScope::Result(CallArgument result) { recorder_.SetResult(record_, std::move(result)); }

void CallScope::Note(const std::string& note) { recorder_.SetNote(record_, note); }

namespace logged {

CallArgument Int(std::int32_t value) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Integer;
  // The cast keeps the bit pattern: -1 is stored as 4294967295, and the kind marks it as signed.
  argument.value = static_cast<std::uint32_t>(value);
  return argument;
}

CallArgument Code(std::uint32_t value) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Code;
  argument.value = value;
  return argument;
}

CallArgument Real(double value) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Real;
  argument.real = value;
  return argument;
}

CallArgument Measured(double value) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Measured;
  argument.real = value;
  return argument;
}

// Names are given only while the log records: a name is kept for good once
// given, so naming unrecorded calls would only grow the book.
CallArgument Address(HostStandIn& host, const void* address, const char* role) {
  CallArgument argument;
  argument.kind = CallArgument::Kind::Address;
  // Only the low 32 bits of the address are kept.
  argument.value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
  if (host.calls().recording()) {
    argument.symbol = host.addresses().Name(address, role);
  }
  return argument;
}

CallArgument Text(HostStandIn& host, const char* text, const char* role) {
  CallArgument argument = Address(host, text, role);
  // Null text, or text met while the log is not recording, stays a plain address and is never
  // read.
  if (text != nullptr && host.calls().recording()) {
    argument.kind = CallArgument::Kind::Text;
    argument.text = text;  // the plug-in promises a terminating zero
  }
  return argument;
}

}  // namespace logged

}  // namespace tolvern_host
