/*
 * Translates raw addresses into repeatable names. Lookup tries the registered regions first, then
 * the names already given, and finally makes up a new name and remembers it, so numbering depends
 * on the order of first lookups.
 */
#include "address_book.h"

#include <utility>

namespace tolvern_host {

void AddressBook::AddRegion(const void* base, std::size_t bytes, std::string name) {
  regions_.push_back({reinterpret_cast<std::uintptr_t>(base), bytes, std::move(name)});
}

void AddressBook::RemoveRegion(const void* base) {
  const auto at = reinterpret_cast<std::uintptr_t>(base);
  std::erase_if(regions_, [at](const Region& region) { return region.base == at; });
}

void AddressBook::SetName(const void* address, const std::string& name) {
  names_[reinterpret_cast<std::uintptr_t>(address)] = name;
}

std::string AddressBook::Name(const void* address, const char* role) {
  if (address == nullptr) {
    return "null";
  }
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (const Region& region : regions_) {
    // Subtracting after the lower bound check avoids computing the region's end, which could
    // overflow.
    if (at >= region.base && at - region.base < region.bytes) {
      std::size_t offset = at - region.base;
      return offset == 0 ? region.name : region.name + "+" + std::to_string(offset);
    }
  }
  auto named = names_.find(at);
  if (named != names_.end()) {
    return named->second;
  }
  std::string base = role != nullptr ? role : "addr#";
  // Counted per role: "canvas#" yields "canvas#1" and then "canvas#2", while "font-name" yields
  // "font-name" and then "font-name#2".
  std::int32_t count = ++roleCounts_[base];
  std::string name = base;
  if (!base.empty() && base.back() == '#') {
    name += std::to_string(count);
  } else if (count > 1) {
    name += "#" + std::to_string(count);
  }
  names_[at] = name;
  return name;
}

}  // namespace tolvern_host
