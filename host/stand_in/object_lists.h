// The host's object lists: built from the simulation's objects when the
// plug-in asks for one, chained through the address at node byte 268, and
// kept until the plug-in hands the list back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "address_book.h"
#include "geodesy.h"

namespace tolvern_host {

class ObjectLists {
 public:
  static constexpr std::size_t kNodeBytes = host_abi::object_node::kMinimumBytes;

  // A new list of one node per position (null for none), its nodes named
  // "list#N.node#I" in names. Starts a new record of distance calls.
  void* HandOut(const std::vector<GeoDegrees>& positions, AddressBook& names);
  // Takes a list back; false when it was not handed out or is back already.
  bool TakeBack(const void* head, AddressBook& names);

  // The number and length of the newest list.
  std::int32_t newestNumber() const { return number_; }
  std::size_t NodeCount(const void* head) const;

  // Notes a distance call for the position record at `at`, when it is one
  // of the newest list's nodes.
  void NoteDistance(const void* at);
  // Index in list order of the node of each distance call, for the newest list.
  const std::vector<std::int32_t>& distanceNodes() const { return distanceNodes_; }

  std::size_t outstanding() const { return lists_.size(); }
  std::size_t handedOut() const { return handedOut_; }

 private:
  struct List {
    std::int32_t number = 0;
    std::vector<std::unique_ptr<unsigned char[]>> nodes;
  };
  std::map<const void*, List> lists_;  // by first node
  std::int32_t number_ = 0;
  std::size_t handedOut_ = 0;
  std::vector<std::int32_t> distanceNodes_;
};

}  // namespace tolvern_host
