// Finding the window module: only when a display may be there, and only where the program's own file lies.
#include "frontends/window/window_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace manyfold {
namespace {

// Checks the two decisions made before a window module is loaded, without touching the real
// environment or disk. displayMayBeThere gets its variables through a lookup function, here backed
// by a map, and windowModulePlaces works out paths for programs that need not exist.
TEST(WindowLoader, AWindowIsTriedOnlyWhenTheEnvironmentNamesADisplayOrAVideoDriver) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    bool tried;
  };
  const Case cases[] = {
      {"nothing: a text console or SSH", {{"TERM", "linux"}}, false},
      {"an X display", {{"DISPLAY", ":0"}}, true},
      {"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {"a video driver asked of SDL", {{"SDL_VIDEODRIVER", "wayland"}}, true},
      {"empty values count as none", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
  };
  for (const Case& testCase : cases) {
    // Answers as getenv does: null for an unset variable, otherwise a pointer to its text. The
    // text belongs to the row's map, so it outlives the call.
    const auto lookup = [&](const char* name) -> const char* {
      const auto found = testCase.environment.find(name);
      return found == testCase.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(displayMayBeThere(lookup), testCase.tried) << testCase.name;
  }
}

TEST(WindowLoader, TheModuleIsLookedForWhereItIsInstalledThenBesideTheProgram) {
  struct Case {
    const char* program;
    const char* installedFolder;
    std::filesystem::path installed;
  };
  const Case cases[] = {
      {"/usr/local/bin/manyfold", "../lib/manyfold", "/usr/local/lib/manyfold/manyfold-window.so"},
      {"/usr/bin/manyfold", "../lib/x86_64-linux-gnu/manyfold",
       "/usr/lib/x86_64-linux-gnu/manyfold/manyfold-window.so"},
      {"/opt/manyfold/manyfold", "modules", "/opt/manyfold/modules/manyfold-window.so"},
  };
  for (const Case& testCase : cases) {
    const std::filesystem::path program = testCase.program;
    // The folder is taken from where the program lies, and the ".." is folded away: /usr/local/bin
    // with ../lib/manyfold gives /usr/local/lib/manyfold. Paths compare part by part, so one that
    // still held ".." would not match.
    const auto places = windowModulePlaces(program, testCase.installedFolder);
    ASSERT_EQ(places.size(), 2u) << testCase.program;
    // The order is part of the check: the installed place comes first, the program's own folder
    // second.
    EXPECT_EQ(places[0], testCase.installed) << testCase.program;
    EXPECT_EQ(places[1], program.parent_path() / "manyfold-window.so") << testCase.program;
  }
}

}  // namespace
}  // namespace manyfold
