// The class client module's entry point: the only symbol the module shows to the program that loads it.
#include "platform/class_client_module.h"

#include <type_traits>

#include "platform/http_class_server.h"

extern "C" __attribute__((visibility("default"))) manyfold::ClassServer* manyfold_open_class_server(
    const std::string& url, const manyfold::ClassServerAddress& address, const std::string& runId) {
  return new manyfold::HttpClassServer(url, address, runId);
}

static_assert(std::is_same_v<decltype(&manyfold_open_class_server), manyfold::ClassClientEntry>,
              "the entry point has the type the program calls it by");
