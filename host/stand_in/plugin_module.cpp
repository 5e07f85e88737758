/*
 * Loads the plug-in library, resolves its five entry points and forwards typed calls to them
 * through plugin_calls. Load works in local variables and fills the members only once every symbol
 * is found, so a failed load leaves the module empty. Unload resets the handle and the pointers
 * together, which makes a second Unload, or the destructor after it, do nothing.
 */
#include "plugin_module.h"

#include <cstring>

#include "plugin_calls.h"

namespace tolvern_host {

std::string DefaultPluginPath() {
  const std::string folder = ExecutableDirectory();
  return (folder.empty() ? std::string(".") : folder) + "/" + PluginFileName();
}

namespace {
template <typename Fn>
Fn AsFunction(void* address) {
  // C++ does not promise a cast from an object pointer to a function pointer, so the bits are
  // copied; that needs both to be the same size.
  static_assert(sizeof(Fn) == sizeof(void*));
  Fn fn = nullptr;
  std::memcpy(&fn, &address, sizeof fn);
  return fn;
}
}  // namespace

PluginModule::~PluginModule() { Unload(); }

std::string PluginModule::Load(const std::string& path, const std::string& workingDirectory, bool restoreDirectory) {
  Unload();
  std::string error;
  std::string previous = CurrentDirectory();
  if (!workingDirectory.empty() && !ChangeDirectory(workingDirectory, error)) {
    return error;
  }
  // Relative plug-in paths are meant relative to where the caller stood.
  std::string where = path;
  // A leading slash, a backslash or a drive colon as in C:\x counts as absolute. With a working
  // directory given, a/b.so called from /home/u is opened as /home/u/a/b.so.
  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
  if (!absolute && !workingDirectory.empty() && !previous.empty()) {
    where = previous + "/" + path;
  }
  LibraryHandle library = OpenLibrary(where, error);
  // This comes before the null check so that a failed load puts the directory back too. The
  // separate string keeps the load error from being overwritten.
  if (restoreDirectory && !workingDirectory.empty() && !previous.empty()) {
    std::string ignored;
    ChangeDirectory(previous, ignored);
  }
  if (library == nullptr) {
    return error;
  }

  // The indexes follow the order of kEntryPointNames, and the casts below rely on it: a reordered
  // name would give a pointer the wrong signature.
  void* found[5] = {};
  for (std::size_t i = 0; i < 5; ++i) {
    found[i] = FindSymbol(library, host_abi::kEntryPointNames[i], error);
    if (found[i] == nullptr) {
      CloseLibrary(library);
      return error + " in " + path;
    }
  }
  library_ = library;
  path_ = path;
  entryPoints_.getSdkVersion = AsFunction<host_abi::GetSdkVersionFn>(found[0]);
  entryPoints_.initPrivate = AsFunction<host_abi::InitPrivateFn>(found[1]);
  entryPoints_.getReferenceNumber = AsFunction<host_abi::GetReferenceNumberFn>(found[2]);
  entryPoints_.init = AsFunction<host_abi::InitFn>(found[3]);
  entryPoints_.kill = AsFunction<host_abi::KillFn>(found[4]);
  return {};
}

void PluginModule::Unload() {
  if (library_ != nullptr) {
    CloseLibrary(library_);
  }
  library_ = nullptr;
  entryPoints_ = EntryPoints{};
}

std::int32_t PluginModule::GetSdkVersion() const { return plugin_calls::GetSdkVersion(entryPoints_.getSdkVersion); }
std::int32_t PluginModule::InitPrivate(const void* serviceTable, std::int32_t referenceNumber) const {
  return plugin_calls::InitPrivate(entryPoints_.initPrivate, serviceTable, referenceNumber);
}
std::int32_t PluginModule::GetReferenceNumber() const {
  return plugin_calls::GetReferenceNumber(entryPoints_.getReferenceNumber);
}
std::int32_t PluginModule::Init(void* pluginRecord, void* pluginInfo, std::uint32_t value) const {
  return plugin_calls::Init(entryPoints_.init, pluginRecord, pluginInfo, value);
}
std::int32_t PluginModule::Kill() const { return plugin_calls::Kill(entryPoints_.kill); }

}  // namespace tolvern_host
