#pragma once
// The room's settings: chosen on the teacher's page for every lesson page of the room (speech, the marker
// moved by hand, the extra-slow speed, reduced motion), and told to each page in the answer of GET
// /api/class. A page takes a room's setting as if its own address had it; one the room leaves unset, each
// page keeps as it has it. The names and values are the page address's own (`?marker=by-hand`).
#include <array>
#include <string>
#include <string_view>

#include "seams/result.h"

namespace manyfold {

struct RoomSettings {
  std::string speech;     // "", "off", "after", "before-and-after"
  std::string marker;     // "", "walking", "by-hand"
  std::string extraSlow;  // "", "off", "on"
  std::string motion;     // "", "full", "reduced"
  friend bool operator==(const RoomSettings&, const RoomSettings&) = default;
};

struct RoomSetting {
  std::string_view name;
  std::string RoomSettings::*field;
  std::array<std::string_view, 3> values;  // "" where a setting has fewer
};

inline const std::array<RoomSetting, 4> kRoomSettings{{
    {"speech", &RoomSettings::speech, {"off", "after", "before-and-after"}},
    {"marker", &RoomSettings::marker, {"walking", "by-hand", ""}},
    {"extra-slow", &RoomSettings::extraSlow, {"off", "on", ""}},
    {"motion", &RoomSettings::motion, {"full", "reduced", ""}},
}};

// The settings in a JSON object ({"marker":"by-hand"}); a setting left out, or given as "", is unset.
// Refused with the reason for anything else.
Result<RoomSettings> readRoomSettings(std::string_view json);
// The settings that are set, as a JSON object.
std::string roomSettingsJson(const RoomSettings& settings);

}  // namespace manyfold
