#pragma once
// The sender of score files to the class server is a module of its own that the lesson loads only when a
// class server is set, so that a lesson without one maps no HTTP, TLS or compression library. The module is
// looked for where the program's own file lies, never in the current folder or where the environment says.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/class_server_address.h"
#include "seams/class_server.h"

namespace manyfold {

// Where the module may be for the program file at `program`, in order: its installed place (the folder
// `installedFolder`, relative to the program's folder), then beside the program, where the build puts it.
std::vector<std::filesystem::path> classClientModulePlaces(const std::filesystem::path& program,
                                                           const std::filesystem::path& installedFolder);

// Loads the module and makes the sender to `address` (`url` as the teacher gave it) for the run `runId`.
// Nothing, with the reason in `error`, when the module is missing or cannot be loaded.
std::unique_ptr<ClassServer> loadClassServer(const std::string& url, const ClassServerAddress& address,
                                             const std::string& runId, std::string& error);

}  // namespace manyfold
