// Finding the window module from /proc/self/exe, loading it and calling its entry point. The module stays
// loaded until the process ends: the device it made, and the threads SDL started, run its code.
#include "frontends/window/window_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "frontends/window/window_module.h"

namespace manyfold {

namespace {
constexpr const char* kNoWindow = "; --terminal runs the lesson in this terminal";

std::string places(const std::vector<std::filesystem::path>& candidates) {
  std::string list;
  for (const auto& candidate : candidates) list += (list.empty() ? "" : " or ") + candidate.string();
  return list;
}
}  // namespace

bool displayMayBeThere(const EnvironmentLookup& environment) {
  constexpr std::array<const char*, 3> kDisplayNames = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  return std::ranges::any_of(kDisplayNames, [&](const char* name) {
    const char* value = environment(name);
    return value != nullptr && *value != '\0';
  });
}

std::vector<std::filesystem::path> windowModulePlaces(const std::filesystem::path& program,
                                                      const std::filesystem::path& installedFolder) {
  const std::filesystem::path folder = program.parent_path();
  return {(folder / installedFolder / kWindowModuleFile).lexically_normal(), folder / kWindowModuleFile};
}

namespace {
// The entry point `name` of the module, found beside the program; nothing, with the reason in `error`, when
// the module is missing or cannot be loaded.
void* windowModuleEntry(const char* name, std::string& error) {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    error = "cannot find the program's own file (" + failure.message() + ")" + kNoWindow;
    return nullptr;
  }
  // The build works the installed folder out from the install folders: ../lib/manyfold from bin/, say.
  const std::vector<std::filesystem::path> candidates = windowModulePlaces(program, MANYFOLD_MODULE_FOLDER);
  for (const auto& candidate : candidates) {
    if (!std::filesystem::exists(candidate, failure)) continue;
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = module != nullptr ? dlsym(module, name) : nullptr;
    if (entry == nullptr) {
      const char* reason = dlerror();
      error =
          std::string("cannot load the window (") + (reason != nullptr ? reason : candidate.string()) + ")" + kNoWindow;
    }
    return entry;
  }
  error = "cannot open a window: its module is missing (" + places(candidates) + ")" + kNoWindow;
  return nullptr;
}
}  // namespace

std::unique_ptr<Device> loadWindowDevice(std::string& error) {
  void* entry = windowModuleEntry(kWindowModuleEntry, error);
  if (entry == nullptr) return nullptr;
  return std::unique_ptr<Device>(reinterpret_cast<WindowModuleEntry>(entry)(error));
}

bool showMessageWindow(const std::string& message, std::string& error) {
  void* entry = windowModuleEntry(kMessageWindowEntry, error);
  return entry != nullptr && reinterpret_cast<MessageWindowEntry>(entry)(message, error);
}

}  // namespace manyfold
