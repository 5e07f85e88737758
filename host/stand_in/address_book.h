// Names for the addresses that cross the boundary, so the call log reads
// the same on every platform and run: host-owned memory by region and
// offset ("plugin-record+8", "list#1.node#2+232"), and the plug-in's own
// addresses by role, numbered on first sight ("canvas#1", "addr#3").
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tolvern_host {

class AddressBook {
 public:
  // Host-owned memory of `bytes` bytes from `base`, named `name`.
  void AddRegion(const void* base, std::size_t bytes, std::string name);
  void RemoveRegion(const void* base);
  // Gives an address outside every region a fixed name.
  void SetName(const void* address, const std::string& name);
  // The address's name: "null", its region (with "+offset"), the name it
  // already has, or a new one made from role ("addr#" when role is null):
  // a role ending in '#' is numbered from 1, any other gets "#2" from its
  // second address on.
  std::string Name(const void* address, const char* role = nullptr);

 private:
  struct Region {
    std::uintptr_t base;
    std::size_t bytes;
    std::string name;
  };
  std::vector<Region> regions_;
  std::map<std::uintptr_t, std::string> names_;
  std::map<std::string, std::int32_t> roleCounts_;
};

}  // namespace tolvern_host
