// The plug-in library as the host sees it: loaded from a path, its five
// entry points resolved by name, unloaded at the end.
#pragma once

#include <cstdint>
#include <string>

#include "link/host_abi.h"
#include "platform.h"

namespace tolvern_host {

struct EntryPoints {
  host_abi::GetSdkVersionFn getSdkVersion = nullptr;
  host_abi::InitPrivateFn initPrivate = nullptr;
  host_abi::GetReferenceNumberFn getReferenceNumber = nullptr;
  host_abi::InitFn init = nullptr;
  host_abi::KillFn kill = nullptr;
};

// The plug-in library beside the running executable (PluginFileName()), or
// in the current folder when the executable's folder cannot be found: the
// default of both programs.
std::string DefaultPluginPath();

// Owns one loaded plug-in. Non-copyable; the destructor unloads.
class PluginModule {
 public:
  PluginModule() = default;
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  // Loads the library at path with workingDirectory as the current directory
  // (the plug-in reads data/ relative to it while its static objects are
  // built). An empty workingDirectory keeps the current one. With
  // restoreDirectory the previous directory is set back once the library has
  // loaded; the plug-in opens no file after load, so that is the default.
  // Returns an empty string on success, else a message: the library could
  // not be loaded, or "missing entry point NAME in PATH"; nothing stays
  // loaded after a failure.
  std::string Load(const std::string& path, const std::string& workingDirectory = {}, bool restoreDirectory = true);

  // Runs the library's static destructors; safe to call when not loaded.
  void Unload();

  bool loaded() const { return library_ != nullptr; }
  const std::string& path() const { return path_; }
  const EntryPoints& entryPoints() const { return entryPoints_; }

  // Typed calls of the entry points; the module must be loaded.
  std::int32_t GetSdkVersion() const;
  std::int32_t InitPrivate(const void* serviceTable, std::int32_t referenceNumber) const;
  std::int32_t GetReferenceNumber() const;
  std::int32_t Init(void* pluginRecord, void* pluginInfo, std::uint32_t value) const;
  std::int32_t Kill() const;

 private:
  LibraryHandle library_ = nullptr;
  std::string path_;
  EntryPoints entryPoints_;
};

}  // namespace tolvern_host
