// The typed line on arbitrary keys, typed at an arbitrary place of rows 1 to 24: every key edits the line by
// the editor's rules, the echo always shows the line as it stands (through wraps and scrolls, erased letters
// blanked where they stood), and the finished line gives its result and its number by the result rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "screen/line_input.h"
#include "screen/screen_services.h"

namespace {

using namespace manyfold;
using fuzz::check;
using fuzz::fail;
using fuzz::isTypable;

// A keyboard that gives one key per wait and, before each, compares the echo with the line the editor holds
// after the keys given so far. The line's last key is ENTER.
class KeyFeed : public Device {
 public:
  KeyFeed(std::vector<Key> keys, const ScreenServices& services) : keys_(std::move(keys)), services_(services) {
    keys_.push_back(characterKey(kEnter));
  }

  void present(const VirtualScreen&) override {}
  Ticks now() override { return now_; }
  void ringBell() override {}

  std::vector<InputEvent> waitForInput(Ticks deadline) override {
    if (next_ == keys_.size()) fail("the line input asked for a key after ENTER");
    checkEcho();
    const Key key = keys_[next_++];
    if (!key.isCharacter(kEnter)) editor_.apply(key);
    if (deadline != kNoDeadline && deadline > now_) now_ = deadline;
    return {InputEvent::of(key)};
  }

  const std::string& typed() const { return editor_.text(); }

 private:
  // The echo's first cell is where the cursor stood at the first wait; the screen may have scrolled since.
  void checkEcho() {
    const VirtualScreen& screen = services_.screen();
    if (next_ == 0) {
      originCell_ = (screen.cursor().row - 1) * kTextColumns + screen.cursor().column - 1;
      originScrolls_ = screen.scrollCount();
    }
    const std::string& text = editor_.text();
    longest_ = std::max(longest_, text.size());
    const auto scrolled = static_cast<long>(screen.scrollCount() - originScrolls_);
    for (std::size_t index = 0; index < longest_; ++index) {
      const long cell = originCell_ + static_cast<long>(index) - scrolled * kTextColumns;
      if (cell < 0) continue;
      check(cell < kTextRows * kTextColumns, "the echo ran off the screen");
      const char shown = screen.rowText(static_cast<int>(cell / kTextColumns) + 1)[cell % kTextColumns];
      const char expected = index < text.size() ? (text[index] == kTab ? ' ' : text[index]) : ' ';
      if (shown != expected) {
        fail("after key " + std::to_string(next_) + " the echo shows '" + std::string(1, shown) + "' at letter " +
             std::to_string(index) + " of \"" + text + "\"");
      }
    }
  }

  std::vector<Key> keys_;
  const ScreenServices& services_;
  std::size_t next_ = 0;
  LineEditor editor_;
  Ticks now_ = 0;
  long originCell_ = 0;
  std::uint64_t originScrolls_ = 0;
  std::size_t longest_ = 0;
};

// A 0 byte and the next give a key without a character (its scan code); any other byte is a character.
// The line ends at the first ENTER, or with the bytes.
std::vector<Key> keysFrom(const std::vector<std::uint8_t>& bytes) {
  std::vector<Key> keys;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == 0 && at + 1 < bytes.size()) {
      keys.push_back(extendedKey(bytes[++at]));
    } else if (static_cast<char>(bytes[at]) == kEnter) {
      break;
    } else {
      keys.push_back(characterKey(static_cast<char>(bytes[at])));
    }
  }
  return keys;
}

void checkResult(const std::string& typed, const std::string& result) {
  const auto start = typed.find_first_not_of(" \t");
  if (start == std::string::npos) {
    check(result.empty(), "a blank line gave \"" + result + "\"");
    return;
  }
  check(typed.compare(start + (typed[start] == '"' ? 1 : 0), result.size(), result) == 0,
        "the result \"" + result + "\" is not taken from the start of \"" + typed + "\"");
  if (typed[start] == '"') {
    check(result.find('"') == std::string::npos, "a quoted result holds a quote: \"" + result + "\"");
  } else {
    check(result.find(',') == std::string::npos, "an unquoted result holds a comma: \"" + result + "\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Row 25 is the hidden key-label row, which the lesson never writes on; scrolling leaves it where it is.
  const int row = input.ConsumeIntegralInRange(1, kTextRows - 1);
  const int column = input.ConsumeIntegralInRange(1, kTextColumns);
  const bool asNumber = input.ConsumeBool();
  const std::string prompt = input.ConsumeRandomLengthString(60);
  std::vector<Key> keys = keysFrom(input.ConsumeRemainingBytes<std::uint8_t>());

  // The keyboard looks at the screen services' screen, which are built on it.
  struct Program {
    explicit Program(std::vector<Key> keys) : feed(std::move(keys), services), services(feed) {}
    KeyFeed feed;
    ScreenServices services;
  } program(std::move(keys));
  program.services.locate(row, column);
  if (asNumber) {
    const double number = program.services.inputNumber(prompt);
    check(std::isfinite(number), "the number is not finite");
    check(number == leadingNumber(lineResult(program.feed.typed())), "inputNumber differs from the result's number");
  } else {
    const std::string result = program.services.inputLine(prompt);
    check(result == lineResult(program.feed.typed()), "inputLine differs from the line's result");
    checkResult(program.feed.typed(), result);
  }
  const std::string& typed = program.feed.typed();
  check(typed.size() <= kMaxLineKeys, "the line holds more than 255 keys");
  for (char character : typed) check(isTypable(character), "the line holds a key that types nothing");
  return 0;
}
