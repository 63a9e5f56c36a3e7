// The service's settings: the [class-server] group of the machine's settings file, each line that cannot be
// used named with its line and why, and the ordinary start's arguments they stand for.
#include "class/class_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace manyfold {
namespace {

TEST(ServiceSettings, TheClassServerGroupGivesTheStartOrTheLineThatCannotBeUsed) {
  struct Case {
    std::string text;
    std::string problem;  // empty: read, and `arguments` are the start's
    std::vector<std::string> arguments;
    std::string account;
    // Empty when the group sets no teachers, which is not a problem, unlike a missing folder or
    // account.
    std::string teachers;
  };
  const Case cases[] = {
      {"folder = /srv/class/7b\nlocked = folder\n\n[class-server]\n# the room\nfolder = /srv/class/7b\n"
       "port = 8081\naddress = 192.168.1.20\naccount = manyfold\nteachers = staff\n",
       "",
       {"--folder", "/srv/class/7b", "--port", "8081", "--bind", "192.168.1.20"},
       "manyfold",
       "staff"},
      {"[class-server]\nfolder=/srv/c\naccount=mf\n",
       "",
       {"--folder", "/srv/c", "--port", "8080", "--bind", "0.0.0.0"},
       "mf",
       ""},
      {"folder = /srv/class/7b\n",
       "lab.conf has no [class-server] group (its settings are folder, port, address, account and teachers)",
       {},
       "",
       ""},
      {"[class-server]\n", "lab.conf: [class-server] names no folder", {}, "", ""},
      {"[class-server]\nfolder = /srv/c\n", "lab.conf: [class-server] names no account to run as", {}, "", ""},
      {"[class-server]\nfolder = srv/c\n", "lab.conf, line 2: folder must be a full path, starting with /", {}, "", ""},
      {"[class-server]\nport = 80a\n", "lab.conf, line 2: port must be a number from 0 to 65535, not 80a", {}, "", ""},
      {"[class-server]\naddress = school\n",
       "lab.conf, line 2: address must be an address such as 0.0.0.0, not school",
       {},
       "",
       ""},
      {"[class-server]\nfolder = /a\nfolder = /b\n",
       "lab.conf, line 3: folder is set a second time in [class-server]",
       {},
       "",
       ""},
      {"[class-server]\nuser = mf\n",
       "lab.conf, line 2: unknown setting user in [class-server] (its settings are folder, port, address, account "
       "and teachers)",
       {},
       "",
       ""},
      {"[class-server]\nfolder /srv\n", "lab.conf, line 2: this is not a \"key = value\" line", {}, "", ""},
  };
  for (const Case& c : cases) {
    const ReadServiceSettings read = readServiceSettings(c.text, "lab.conf");
    EXPECT_EQ(read.problem, c.problem) << c.text;
    if (!c.problem.empty()) continue;
    // The lines below dereference the settings, so a missing value has to end the test here.
    ASSERT_TRUE(read.settings) << c.text;
    EXPECT_EQ(serviceArguments(*read.settings), c.arguments) << c.text;
    EXPECT_EQ(read.settings->account, c.account) << c.text;
    EXPECT_EQ(read.settings->teachers, c.teachers) << c.text;
  }
}

}  // namespace
}  // namespace manyfold
