// The fonts and images the host has loaded for the plug-in, by the names
// the plug-in gave, with every load and free it asked for.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "pbm_image.h"

namespace tolvern_host {

// One HostLoad.../HostFree... call.
struct NamedLoad {
  const char* buffer;  // address the plug-in passed
  std::string name;    // its contents then
  std::int32_t result;
};

template <typename Resource>
struct LoadedResource {
  Resource resource;
  const char* buffer = nullptr;  // the buffer the first load received
  std::int32_t count = 0;        // loads not yet freed
};

// One kind of resource (fonts, or images): what is loaded, by name as the
// host knows it, and the calls that loaded and freed it.
template <typename Resource>
struct ResourceShelf {
  std::map<std::string, LoadedResource<Resource>> loaded;
  std::vector<NamedLoad> loads;
  std::vector<NamedLoad> frees;
};

struct HostResources {
  ResourceShelf<BitmapFont> fonts;
  ResourceShelf<PbmImage> images;
};

}  // namespace tolvern_host
