#pragma once
// The page's few rules about what it is given and what it gives away, as plain functions: which address
// of a program menu it may open, the still clock a test run may ask for, and the name a score file is
// downloaded under.
#include <optional>
#include <string>
#include <string_view>

#include "lesson/accommodations.h"
#include "seams/wall_clock.h"

namespace manyfold {

// The program menu's address from the page's `menu` parameter: only a web address (http or https), so that
// a link to the page cannot make it run a script or open a file of its own choosing.
std::optional<std::string> programMenuAddress(std::string_view parameter);

// The time of the page's `clock` parameter, "2026-03-09T08:30:15" with optional milliseconds (".250"): the
// wall clock then stands still at it, so that a test knows the score file's bytes.
std::optional<LocalTime> stillClockTime(std::string_view parameter);
// Whether the page comes from the machine it runs on (the host name of 127.0.0.1, localhost or [::1]). Only
// there does it take a still clock: on a school's server, or opened from a folder, a link cannot change the
// date and time in a score file.
bool servedFromThisMachine(std::string_view hostName);

// The accommodations of the page's settings `marker`, `extra-slow` and `motion` (as page.js gives them: from
// the page's address, and the browser's wish for reduced motion). Only "by-hand", "on" and "reduced" turn
// one on; anything else leaves the lesson as it is.
Accommodations pageAccommodations(std::string_view marker, std::string_view extraSlow, std::string_view motion);

// Browsers rename a download whose name begins with a dot, so such a name (".KVX", a stop before sign-in)
// is offered as "_.KVX"; every other name is kept.
std::string downloadName(std::string_view fileName);

}  // namespace manyfold
