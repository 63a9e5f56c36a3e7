// The command line of manyfold-class: "--folder DIR", "--port N", "--bind ADDR", "--key-file FILE",
// "--section-name OPA=7B" and "--section-names FILE", each also written "--name=value", plus --new-key, --help
// and --version.
#include "class/class_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <filesystem>
#include <string_view>

#include "messages/messages.h"

namespace manyfold {

// Turns the argument list into a ClassOptions, or into a command that says why not to serve. The
// parser goes through the list once, from left to right, and returns at the first help, version or
// mistake it meets, so what follows is not looked at. Values are checked as they are read, which
// lets the message name the option at fault. The one check left for the end is that a folder was
// given. Nothing is printed here: the caller writes the problem and this usage text.
const char* const kClassUsage = translatable(
    "Usage: manyfold-class --folder DIR [--port N] [--bind ADDR] [--key-file FILE] [--new-key]\n"
    "The class server: serves the browser lesson to the machines of the room, saves the score file of every\n"
    "lesson they send into DIR, and shows the teacher the class report, live.\n"
    "  --folder DIR   the class folder for the score files (it must exist and be writable)\n"
    "  --port N       the port to listen on (8080 when not given; 0 for any free one)\n"
    "  --bind ADDR    the address to listen on (every address of this computer when not given);\n"
    "                 --bind 127.0.0.1 for a try on this machine alone\n"
    "  --key-file FILE  where the teacher's key is kept across restarts (when not given: in the state folder\n"
    "                 of the account that runs the server, $STATE_DIRECTORY, $XDG_STATE_HOME/manyfold or\n"
    "                 ~/.local/state/manyfold, one key per class folder)\n"
    "  --new-key      make a new teacher's key (the old teacher's address stops working)\n"
    "  --section-name OPA=7B  the school's name of a class section, shown beside it (again for each section);\n"
    "                 DIR/section-names.conf, when there, names them the same way, a section a line\n"
    "  --section-names FILE   the sections' names from FILE, a line such as OPA = 7B for each\n"
    "  --service      serve as the system's service does (manyfold-class.service): the folder, port, address,\n"
    "                 account and teachers' group from the [class-server] group of /etc/manyfold.conf\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "It prints the address for the students and the teacher's address with its key, and runs until Ctrl+C.\n"
    "It is plain HTTP, for the school's own network.\n");

namespace {

// The whole text must be a number: "80a" stops at the "a" and is refused, as are an empty text,
// "+80" and " 80". A number too large for an int fails in from_chars itself, and 70000 fails the
// range check.
std::optional<int> portNumber(std::string_view text) {
  int port = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (failure != std::errc{} || end != text.data() + text.size() || port < 0 || port > 65535) return std::nullopt;
  return port;
}

// Takes dotted IPv4 in numbers; a host name such as localhost or an IPv6 address is refused.
bool isIpv4Address(const std::string& text) {
  in_addr address{};
  return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// The options go back empty, so nothing read before the mistake can be used.
ParsedClassLine wrong(std::string problem) { return {ClassCommand::Wrong, {}, std::move(problem)}; }

}  // namespace

ParsedClassLine parseClassLine(const std::vector<std::string>& arguments) {
  ParsedClassLine parsed{ClassCommand::Serve, {}, {}};
  bool folderGiven = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    std::string name = arguments[index];
    // Recognised just where an option's name is expected: in "--folder --help" the second word is
    // taken as the folder.
    if (name == "--help") return {ClassCommand::Help, {}, {}};
    if (name == "--version") return {ClassCommand::Version, {}, {}};
    if (name == "--new-key") {
      parsed.options.newKey = true;
      continue;
    }
    std::optional<std::string> value;
    // Splits at the first "=", so "--section-name=OPA=7B" gives the name "--section-name" and the
    // value "OPA=7B".
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    } else if (index + 1 < arguments.size()) {
      value = arguments[index + 1];
      // Steps over the value, so that the loop does not read it as the next option.
      ++index;
    }
    // Tested before the value, so that a mistyped last option is reported as unknown and not as
    // lacking a value.
    if (name != "--folder" && name != "--port" && name != "--bind" && name != "--key-file" &&
        name != "--section-name" && name != "--section-names") {
      return wrong("unknown option " + name);
    }
    // Catches both an option at the end of the line and an empty value such as "--folder=".
    if (!value || value->empty()) return wrong(name + " needs a value");
    if (name == "--folder") {
      parsed.options.folder = *value;
      folderGiven = true;
    } else if (name == "--key-file") {
      parsed.options.keyFile = *value;
    } else if (name == "--section-name") {
      if (const Status named = nameSection(parsed.options.sectionNames, *value); !named) {
        return wrong("--section-name: " + named.message());
      }
    } else if (name == "--section-names") {
      std::error_code failure;
      // A file named on the command line has to exist; a wrong path ends the start here with its
      // own message.
      if (!std::filesystem::exists(*value, failure)) return wrong("--section-names: " + *value + " is not there");
      Result<SectionNames> names = readSectionNamesFile(*value);
      if (!names) return wrong("--section-names: " + names.message());
      // Fills the sections that have no name yet. After "--section-name OPA=7B", a file with OPA =
      // 8C leaves 7B in place, and of two files the earlier one wins.
      for (std::size_t section = 0; section < kClassSections.size(); ++section) {
        if (parsed.options.sectionNames.names[section].empty()) {
          parsed.options.sectionNames.names[section] = names->names[section];
        }
      }
    } else if (name == "--port") {
      const std::optional<int> port = portNumber(*value);
      if (!port) return wrong("--port needs a number from 0 to 65535, not " + *value);
      parsed.options.port = *port;
    } else {
      // The name check above leaves "--bind" as the one option that gets here; an option added to
      // that check needs its own branch before this.
      if (!isIpv4Address(*value)) return wrong("--bind needs an address such as 127.0.0.1, not " + *value);
      parsed.options.bindAddress = *value;
    }
  }
  // Asked after the loop, so the folder may stand anywhere on the line, and help or version work
  // without it.
  if (!folderGiven) return wrong("--folder DIR is needed: the class folder for the score files");
  return parsed;
}

}  // namespace manyfold
