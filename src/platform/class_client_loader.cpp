// Finding the class client's module from /proc/self/exe, loading it and calling its entry point. The module
// stays loaded until the process ends: the sender it made runs its code.
#include "platform/class_client_loader.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/class_client_module.h"

namespace manyfold {

std::vector<std::filesystem::path> classClientModulePlaces(const std::filesystem::path& program,
                                                           const std::filesystem::path& installedFolder) {
  const std::filesystem::path folder = program.parent_path();
  return {(folder / installedFolder / kClassClientModuleFile).lexically_normal(), folder / kClassClientModuleFile};
}

std::unique_ptr<ClassServer> loadClassServer(const std::string& url, const ClassServerAddress& address,
                                             const std::string& runId, std::string& error) {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    error = "cannot send to the class server: cannot find the program's own file (" + failure.message() + ")";
    return nullptr;
  }
  // The build works the installed folder out from the install folders: ../lib/manyfold from bin/, say.
  const std::vector<std::filesystem::path> candidates = classClientModulePlaces(program, MANYFOLD_MODULE_FOLDER);
  for (const auto& candidate : candidates) {
    if (!std::filesystem::exists(candidate, failure)) continue;
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = module != nullptr ? dlsym(module, kClassClientEntry) : nullptr;
    if (entry == nullptr) {
      const char* reason = dlerror();
      error = std::string("cannot send to the class server: its module does not load (") +
              (reason != nullptr ? reason : candidate.string()) + ")";
      return nullptr;
    }
    return std::unique_ptr<ClassServer>(reinterpret_cast<ClassClientEntry>(entry)(url, address, runId));
  }
  error = "cannot send to the class server: its module is missing (" + candidates[0].string() + " or " +
          candidates[1].string() + ")";
  return nullptr;
}

}  // namespace manyfold
