#pragma once
// What the lesson and the class client's module agree on: the module's file name and its entry point, which
// makes the sender of score files to the class server at `address`. The module holds the HTTP library and
// what it maps (TLS, compression), so a lesson without a class server maps none of it.
#include <string>

#include "platform/class_server_address.h"
#include "seams/class_server.h"

namespace manyfold {

inline constexpr const char* kClassClientModuleFile = "manyfold-class-client.so";
inline constexpr const char* kClassClientEntry = "manyfold_open_class_server";
// `url` as the teacher gave it, `address` its parts, `runId` this start's (see scorefile/same_run.h).
using ClassClientEntry = ClassServer* (*)(const std::string& url, const ClassServerAddress& address,
                                          const std::string& runId);

}  // namespace manyfold
