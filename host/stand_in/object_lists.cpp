/*
 * Builds linked lists of raw nodes for the plug-in, owns their memory until the head comes back,
 * and notes which nodes of the newest list had a distance asked. The head's address is the key for
 * the whole exchange.
 */
#include "object_lists.h"

#include <cstring>
#include <string>
#include <utility>

namespace tolvern_host {

void* ObjectLists::HandOut(const std::vector<GeoDegrees>& positions, AddressBook& names) {
  // Cleared even when there is nothing to hand out, so notes from an earlier list do not linger.
  distanceNodes_.clear();
  if (positions.empty()) {
    return nullptr;
  }
  List list;
  list.number = ++number_;
  for (const GeoDegrees& position : positions) {
    // The trailing parentheses zero the node, which leaves the last node's link at 0 and so ends
    // the chain.
    std::unique_ptr<unsigned char[]> node(new unsigned char[kNodeBytes]());
    host_abi::OwnPosition record = HostPositionFromDegrees(position);
    std::memcpy(node.get() + host_abi::object_node::kLatitudeOffset, &record.latitude, sizeof(double));
    std::memcpy(node.get() + host_abi::object_node::kLongitudeOffset, &record.longitude, sizeof(double));
    list.nodes.push_back(std::move(node));
  }
  for (std::size_t i = 0; i + 1 < list.nodes.size(); ++i) {
    auto next = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(list.nodes[i + 1].get()));
    std::memcpy(list.nodes[i].get() + host_abi::object_node::kNextOffset, &next, sizeof next);
  }
  for (std::size_t i = 0; i < list.nodes.size(); ++i) {
    // Node names count from 1: the head of the second non-empty list is "list#2.node#1".
    names.AddRegion(list.nodes[i].get(), kNodeBytes,
                    "list#" + std::to_string(list.number) + ".node#" + std::to_string(i + 1));
  }
  // Taken before the move below empties the local list. The nodes themselves stay where they are,
  // as only their owning pointers move.
  void* first = list.nodes.front().get();
  lists_[first] = std::move(list);
  ++handedOut_;
  return first;
}

bool ObjectLists::TakeBack(const void* head, AddressBook& names) {
  auto found = lists_.find(head);
  if (found == lists_.end()) {
    return false;
  }
  // Names go first, while the node addresses are still valid; the erase then frees the memory.
  for (const auto& node : found->second.nodes) {
    names.RemoveRegion(node.get());
  }
  lists_.erase(found);
  return true;
}

std::size_t ObjectLists::NodeCount(const void* head) const {
  auto found = lists_.find(head);
  return found == lists_.end() ? 0 : found->second.nodes.size();
}

void ObjectLists::NoteDistance(const void* at) {
  for (const auto& [first, list] : lists_) {
    for (std::size_t i = 0; i < list.nodes.size(); ++i) {
      // Indexes count from 0, so a call for "node#2" notes 1. Repeated calls are noted each time,
      // and older lists still outstanding are passed over.
      if (at == list.nodes[i].get() + host_abi::object_node::kPositionOffset && list.number == number_) {
        distanceNodes_.push_back(static_cast<std::int32_t>(i));
      }
    }
  }
}

}  // namespace tolvern_host
