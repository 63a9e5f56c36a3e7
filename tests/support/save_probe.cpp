// A save into a real folder and nothing else, for the tests that run it under strace: the bytes of standard
// input replace (or, with --new, are added as) the file NAME in FOLDER through the real folder. Prints the
// outcome ("Ok", or the code and the reason) and ends with status 0 only when the save worked.
// Usage: save_probe [--new] FOLDER NAME < BYTES
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/current_folder.h"
#include "scorefile/folder_save.h"
#include "support/result_printing.h"

int main(int argc, char** argv) {
  const bool adding = argc == 4 && std::string_view(argv[1]) == "--new";
  if (argc != (adding ? 4 : 3)) {
    std::cerr << "usage: save_probe [--new] FOLDER NAME < BYTES\n";
    return 2;
  }
  const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  manyfold::CurrentFolder folder(argv[adding ? 2 : 1]);
  const std::string name = argv[adding ? 3 : 2];
  const manyfold::Status saved =
      adding ? manyfold::addToFolder(folder, name, bytes) : manyfold::replaceInFolder(folder, name, bytes);
  std::cout << manyfold::describe(saved) << "\n";
  return saved.ok() ? 0 : 1;
}
