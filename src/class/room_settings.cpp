// Read with nlohmann::json: only the four names, each with one of its values or "".
#include "class/room_settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace manyfold {

namespace {
// Turns the room's settings from JSON into RoomSettings and back. Both directions go by the
// kRoomSettings table, whose entries give a name, its allowed values and the member that holds it.
// Reading refuses the whole object at the first bad entry; writing leaves out empty settings.
constexpr std::size_t kLongestSettings = 1024;

bool oneOf(const RoomSetting& setting, const std::string& value) {
  return !value.empty() && std::find(setting.values.begin(), setting.values.end(), value) != setting.values.end();
}
}  // namespace

Result<RoomSettings> readRoomSettings(std::string_view json) {
  // Text over the limit is not parsed: it becomes a null value, refused below as no object. The
  // false makes bad JSON a discarded value instead of an exception.
  const nlohmann::json object =
      json.size() > kLongestSettings ? nlohmann::json() : nlohmann::json::parse(json, nullptr, false);
  if (object.is_discarded() || !object.is_object()) {
    return Status{ResultCode::Refused, "the room's settings are a JSON object of at most 1 KiB"};
  }
  RoomSettings settings;
  for (const auto& item : object.items()) {
    const std::string& name = item.key();
    const nlohmann::json& value = item.value();
    const auto* const setting = std::find_if(kRoomSettings.begin(), kRoomSettings.end(),
                                             [&name](const RoomSetting& known) { return known.name == name; });
    if (setting == kRoomSettings.end()) return Status{ResultCode::Refused, "there is no room setting \"" + name + "\""};
    // The type is tested first, because get<std::string>() throws on anything but a string.
    if (!value.is_string() || (!value.get<std::string>().empty() && !oneOf(*setting, value.get<std::string>()))) {
      return Status{ResultCode::Refused, "\"" + name + "\" takes one of its values, or \"\""};
    }
    settings.*setting->field = value.get<std::string>();
  }
  return settings;
}

std::string roomSettingsJson(const RoomSettings& settings) {
  nlohmann::json object = nlohmann::json::object();
  for (const RoomSetting& setting : kRoomSettings) {
    if (!(settings.*setting.field).empty()) object[std::string(setting.name)] = settings.*setting.field;
  }
  return object.dump();
}

}  // namespace manyfold
