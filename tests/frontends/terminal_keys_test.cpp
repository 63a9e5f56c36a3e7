// The terminal's bytes as the core's key events: the sequences of the common terminals, the teacher key
// with any modifier, and the waits that tell a lone Esc or Ctrl+T from the start of something longer.
#include "frontends/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using manyfold::characterKey;
using manyfold::extendedKey;
using manyfold::InputEvent;
using manyfold::kEscapeWait;
using manyfold::KeyDecoder;
using manyfold::kNoDeadline;
using manyfold::kTeacherChordWait;
using manyfold::Ticks;
namespace scan = manyfold::scan;

// Events are compared as text, so a failed check prints the keys themselves: F1 and then a teacher
// key read "scan59 teacher". No events give the empty string.
std::string describe(const std::vector<InputEvent>& events) {
  std::string text;
  for (const InputEvent& event : events) {
    if (!text.empty()) text += " ";
    switch (event.kind) {
      case InputEvent::Kind::TeacherKey: text += "teacher"; break;
      case InputEvent::Kind::StopAtOnce: text += "stop"; break;
      case InputEvent::Kind::CloseRequest: text += "close"; break;
      case InputEvent::Kind::Key:
        // An extended key is told by its scan code and any other by its character, so Ctrl+@ reads
        // "scan3" and never looks like an ordinary character 0.
        if (event.key.isExtended()) {
          text += "scan" + std::to_string(event.key.scanCode);
        } else {
          // Where char is signed, the byte 0xC3 would print as a negative number; the cast makes
          // it 195.
          text += "char" + std::to_string(static_cast<unsigned char>(event.key.character));
        }
        break;
    }
  }
  return text;
}

InputEvent key(char character) { return InputEvent::of(characterKey(character)); }
InputEvent extended(std::uint8_t scanCode) { return InputEvent::of(extendedKey(scanCode)); }
const InputEvent kTeacher = InputEvent::teacherKey();

// Everything typed at once, then every wait left to run out.
std::vector<InputEvent> decodeAll(KeyDecoder& decoder, const std::string& bytes) {
  // All bytes come at time 0, so no wait can run out between them. What is still undecided at the
  // end is settled by jumping straight to each deadline, without any real waiting, until the
  // decoder has none left.
  std::vector<InputEvent> events = decoder.feed(bytes, 0);
  while (decoder.nextExpiry() != kNoDeadline) {
    const std::vector<InputEvent> late = decoder.expire(decoder.nextExpiry());
    events.insert(events.end(), late.begin(), late.end());
  }
  return events;
}
// For checks that need only the events. The form above takes the caller's decoder, so that its
// account can be looked at afterwards.
std::vector<InputEvent> decodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  return decodeAll(decoder, bytes);
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<InputEvent> expected;
};

// Each case starts with a fresh decoder, so nothing half read passes from one to the next. Forms
// that differ by terminal or modifier end in the same key: the arrows lose Ctrl and Shift, and F10
// is the teacher key with any of them. Of three Ctrl+T the first two make the teacher key, and the
// third, left without a partner, becomes an ordinary key when its wait runs out.
TEST(TerminalKeysTest, BytesAndSequencesBecomeTheirKeys) {
  // clang-format off
  const Case cases[] = {
      {"printable", "aZ 5?", {key('a'), key('Z'), key(' '), key('5'), key('?')}},
      {"CR is ENTER", "\r", {key('\r')}},
      {"LF is ENTER", "\n", {key('\r')}},
      {"DEL is Backspace", "\x7f", {key('\b')}},
      {"BS is Backspace", "\x08", {key('\b')}},
      {"tab", "\t", {key('\t')}},
      {"Ctrl+C, Ctrl+Z, Ctrl+\\ are ordinary keys", "\x03\x1a\x1c", {key('\x03'), key('\x1a'), key('\x1c')}},
      {"Ctrl+@ is character 0 with scan code 3", std::string(1, '\0'), {extended(3)}},
      {"a lone Esc", "\x1b", {key('\x1b')}},
      {"Esc then a letter at once is Alt with it, dropped", "\x1bx", {}},
      {"Esc Esc", "\x1b\x1b", {key('\x1b'), key('\x1b')}},
      {"Esc then ENTER", "\x1b\r", {key('\x1b'), key('\r')}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D",
       {extended(scan::kUp), extended(scan::kDown), extended(scan::kRight), extended(scan::kLeft)}},
      {"arrows, application mode", "\x1bOA\x1bOD", {extended(scan::kUp), extended(scan::kLeft)}},
      {"arrows with Ctrl", "\x1b[1;5A\x1b[1;5D", {extended(scan::kUp), extended(scan::kLeft)}},
      {"rxvt arrows with Shift and Ctrl", "\x1b[a\x1bOd", {extended(scan::kUp), extended(scan::kLeft)}},
      {"Home in its four forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~",
       {extended(scan::kHome), extended(scan::kHome), extended(scan::kHome), extended(scan::kHome)}},
      {"End in its four forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~",
       {extended(scan::kEnd), extended(scan::kEnd), extended(scan::kEnd), extended(scan::kEnd)}},
      {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {extended(scan::kInsert), extended(scan::kDelete), extended(scan::kPageUp), extended(scan::kPageDown)}},
      {"editing keys with modifiers", "\x1b[3;5~\x1b[2$\x1b[5^",
       {extended(scan::kDelete), extended(scan::kInsert), extended(scan::kPageUp)}},
      {"F1 in every form", "\x1bOP\x1b[11~\x1b[[A\x1b[1;2P\x1bO2P",
       {extended(59), extended(59), extended(59), extended(59), extended(59)}},
      {"F2 to F4", "\x1bOQ\x1bOR\x1b[1;5S", {extended(60), extended(61), extended(62)}},
      {"F5", "\x1b[15~\x1b[[E", {extended(63), extended(63)}},
      {"F6 to F9", "\x1b[17~\x1b[18~\x1b[19~\x1b[20;2~", {extended(64), extended(65), extended(66), extended(67)}},
      {"F11 and F12", "\x1b[23~\x1b[24;5~", {extended(scan::kF11), extended(scan::kF12)}},
      {"Shift+F3 on the console", "\x1b[25~", {extended(61)}},
      {"F10 is the teacher key", "\x1b[21~", {kTeacher}},
      {"Shift+F10", "\x1b[21;2~", {kTeacher}},
      {"Alt+F10", "\x1b[21;3~", {kTeacher}},
      {"Ctrl+F10", "\x1b[21;5~", {kTeacher}},
      {"Ctrl+Alt+Shift+F10", "\x1b[21;8~", {kTeacher}},
      {"Shift+F10 on the console and rxvt", "\x1b[34~", {kTeacher}},
      {"rxvt Ctrl+F10 and Ctrl+Shift+F10", "\x1b[21^\x1b[34^\x1b[34@", {kTeacher, kTeacher, kTeacher}},
      {"Alt+F10 as an Esc before the sequence", "\x1b\x1b[21~", {kTeacher}},
      {"Ctrl+T twice", "\x14\x14", {kTeacher}},
      {"Ctrl+T three times", "\x14\x14\x14", {kTeacher, key('\x14')}},
      {"one Ctrl+T", "\x14", {key('\x14')}},
      {"Ctrl+T then a letter", "\x14t", {key('\x14'), key('t')}},
      {"keys around a sequence", "ab\x1b[Ac", {key('a'), key('b'), extended(scan::kUp), key('c')}},
      {"unknown sequences are dropped whole", "\x1b[200~x\x1b[<0;3;4M\x1b[I\x1b[99~y", {key('x'), key('y')}},
      {"a sequence broken by a control byte is dropped, the byte kept", "\x1b[2\r", {key('\r')}},
      {"an unfinished sequence is dropped", "\x1b[21", {}},
      {"bytes of other alphabets pass as they are", "\xc3\xa9", {key('\xc3'), key('\xa9')}},
  };
  // clang-format on
  for (const Case& testCase : cases) {
    EXPECT_EQ(describe(decodeAll(testCase.bytes)), describe(testCase.expected)) << testCase.name;
  }
}

// What terminals send besides keys (answers, mouse reports, strings, paste markers) and Alt with a character
// never reaches the lesson as typed text: each sequence is dropped whole, and every byte is accounted for.
TEST(TerminalKeysTest, SequencesThatAreNoKeyAreDroppedWhole) {
  // The dropped bytes are counted by hand for each case, introducer and final byte included: the
  // paste case drops two markers of 6 bytes each, 12 in all, and keeps the text between them.
  struct Dropped {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> expected;
    std::uint64_t droppedBytes;
  };
  // Two bytes of introducer, a hundred digits and the final byte, 103 in all. Being too long must
  // not let the tail of the sequence through as typed digits.
  const std::string overlong = "\x1b[" + std::string(100, '1') + "~";
  // clang-format off
  const Dropped cases[] = {
      {"a device's answer", "\x1b[?1;2cx", {key('x')}, 7},
      {"an answer with an intermediate byte", "\x1b[?2004;2$yx", {key('x')}, 11},
      {"a cursor shape with a space", "\x1b[2 qx", {key('x')}, 5},
      {"focus in and out", "\x1b[I\x1b[Ox", {key('x')}, 6},
      {"an unknown single shift", "\x1bOzx", {key('x')}, 3},
      {"a mouse report, oldest form", "\x1b[M !!x", {key('x')}, 6},
      {"a mouse report, SGR form", "\x1b[<0;3;4Mx\x1b[<0;3;4m", {key('x')}, 18},
      {"a mouse report, urxvt form", "\x1b[32;3;4Mx", {key('x')}, 9},
      {"an OSC string ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07x", {key('x')}, 24},
      {"an OSC string ended by Esc \\", "\x1b]0;title\x1b\\x", {key('x')}, 11},
      {"a DCS string, where BEL does not end it", "\x1bP1$r\x07m\x1b\\x", {key('x')}, 9},
      {"APC, PM and SOS strings", "\x1b_Gi=1\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\x", {key('x')}, 21},
      {"an Esc inside a string begins a sequence of its own", "\x1b]0;a\x1b[Ax", {extended(scan::kUp), key('x')}, 5},
      {"a string terminator on its own", "\x1b\\x", {key('x')}, 2},
      {"a bracketed paste types its text", "\x1b[200~OPA\r\x1b[201~", {key('O'), key('P'), key('A'), key('\r')}, 12},
      {"Alt with a letter, a digit, a sign", "\x1b" "a\x1b" "7\x1b" "?x", {key('x')}, 6},
      {"Alt with [ or O, waited out", "\x1b[", {}, 2},
      {"Alt with a space, waited out", "\x1b ", {}, 2},
      {"Esc, Esc and a letter", "\x1b\x1bqx", {key('x')}, 3},
      {"a sequence with too many parameters", overlong + "z", {key('z')}, overlong.size()},
      {"a sequence broken off by a character of another alphabet", "\x1b[\xc3\xa9", {key('\xc3'), key('\xa9')}, 2},
      {"Esc before a character of another alphabet is the Esc key", "\x1b\xc3\xa9", {key('\x1b'), key('\xc3'), key('\xa9')}, 0},
      {"Esc before a control byte is the Esc key", "\x1b\x7f", {key('\x1b'), key('\b')}, 0},
  };
  // clang-format on
  for (const Dropped& testCase : cases) {
    // The decoder is kept by name because its account is read after the events.
    KeyDecoder decoder;
    EXPECT_EQ(describe(decodeAll(decoder, testCase.bytes)), describe(testCase.expected)) << testCase.name;
    const manyfold::ByteAccount& account = decoder.account();
    EXPECT_EQ(account.read, testCase.bytes.size()) << testCase.name;
    EXPECT_EQ(account.dropped, testCase.droppedBytes) << testCase.name;
    // No byte may vanish uncounted: for the device's answer 8 are read, of which 7 are dropped and
    // 1 becomes the key x. With every wait run out, none may still be held.
    EXPECT_EQ(account.keyed + account.dropped, account.read) << testCase.name;
    EXPECT_EQ(account.held, 0U) << testCase.name;
  }
}

// The deadline counts from the arrival of the Esc, not from zero, and belongs to the time that is
// up: one tick before it nothing comes, at the tick itself the key does. Afterwards no wait is
// left, so a caller has nothing to wake up for.
TEST(TerminalKeysTest, LoneEscArrivesWhenItsWaitRunsOut) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b", 100).empty());
  EXPECT_EQ(decoder.nextExpiry(), 100 + kEscapeWait);
  EXPECT_TRUE(decoder.expire(100 + kEscapeWait - 1).empty());
  EXPECT_EQ(describe(decoder.expire(100 + kEscapeWait)), describe({key('\x1b')}));
  EXPECT_EQ(decoder.nextExpiry(), kNoDeadline);
}

// A terminal sends a key's sequence in one go, but a slow link may split it: the rest is waited for a tenth of
// a second, short enough that a lone Esc still feels immediate. A character within that time is Alt with it.
TEST(TerminalKeysTest, TheRestOfASequenceIsWaitedForATenthOfASecond) {
  using std::chrono::milliseconds;
  // Dividing one duration by another gives a bare count, here of ticks, the unit the decoder's
  // times are in.
  const auto ticksOf = [](milliseconds time) { return static_cast<Ticks>(time / manyfold::kTickDuration); };
  struct Case {
    milliseconds gap;
    std::string rest;
    std::string expected;
  };
  // Both sides of the limit: after 99 ms "[A" still completes an arrow, and after 100 ms it is two
  // typed characters behind an Esc. A letter after 50 ms is Alt with it and gives nothing, while
  // at 100 ms both keys count.
  for (const Case& c :
       {Case{milliseconds(99), "[A", describe({extended(scan::kUp)})},
        Case{milliseconds(100), "[A", describe({key('\x1b'), key('['), key('A')})}, Case{milliseconds(50), "a", ""},
        Case{milliseconds(100), "a", describe({key('\x1b'), key('a')})}}) {
    KeyDecoder decoder;
    std::vector<InputEvent> events = decoder.feed("\x1b", 0);
    // The wait is settled first and the rest is fed at the same moment, so at 100 ms the Esc has
    // already gone out as a key and can no longer claim what follows.
    const std::vector<InputEvent> expired = decoder.expire(ticksOf(c.gap));
    events.insert(events.end(), expired.begin(), expired.end());
    const std::vector<InputEvent> rest = decoder.feed(c.rest, ticksOf(c.gap));
    events.insert(events.end(), rest.begin(), rest.end());
    // The events of all three calls are compared as one list, so it does not matter which call
    // gave the Esc, only that the order is right.
    EXPECT_EQ(describe(events), c.expected) << c.rest << " after " << c.gap.count() << " ms";
  }
}

// The three pieces together are "\x1b[21;2~", Shift+F10. The unfinished start has to be kept
// between reads and give nothing early, neither an Esc nor a typed digit.
TEST(TerminalKeysTest, SequenceSplitAcrossReadsStaysOneKey) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b", 0).empty());
  EXPECT_TRUE(decoder.feed("[2", 10).empty());
  EXPECT_EQ(describe(decoder.feed("1;2~", 20)), describe({kTeacher}));
  // The finished sequence takes its wait with it; a deadline left behind would later be run out
  // for a key already given.
  EXPECT_EQ(decoder.nextExpiry(), kNoDeadline);
}

// One start is a key sequence without its final byte, the other a string of 100,004 bytes without
// its terminator. Both are given up when the wait runs out, whatever their length.
TEST(TerminalKeysTest, SequenceThatNeverEndsIsDroppedAndWhatFollowsIsRead) {
  for (const std::string& start : {std::string("\x1b[1"), std::string("\x1b]0;") + std::string(100'000, 'a')}) {
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.feed(start, 0).empty());
    // Bytes still undecided count as held, neither keyed nor dropped, until the wait settles them.
    EXPECT_EQ(decoder.account().held, start.size());
    // No expire call comes first, so feed itself has to give up the old sequence before it reads
    // the new bytes. Otherwise the "o" would be taken as the final byte of "\x1b[1" and only "k"
    // would be typed. The start is cut to 8 characters to keep a failure message short.
    EXPECT_EQ(describe(decoder.feed("ok", kEscapeWait)), describe({key('o'), key('k')})) << start.substr(0, 8);
    EXPECT_EQ(decoder.account().dropped, start.size());
    EXPECT_EQ(decoder.account().held, 0U);
  }
}

// The second Ctrl+T counts only before the deadline: at one tick less the two make the teacher
// key, at the deadline itself they no longer do.
TEST(TerminalKeysTest, CtrlTTwiceMustComeWithinItsWait) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x14", 0).empty());
  // The first Ctrl+T gives nothing yet, since it could be half of the teacher key, and a caller
  // has to come back by this time to get it as an ordinary key.
  EXPECT_EQ(decoder.nextExpiry(), kTeacherChordWait);
  EXPECT_EQ(describe(decoder.feed("\x14", kTeacherChordWait - 1)), describe({kTeacher}));

  // Too slow: the first is an ordinary key, and the second waits for a partner of its own.
  EXPECT_TRUE(decoder.feed("\x14", 0).empty());
  // One call does two things here: it gives out the first Ctrl+T, whose time is up, and holds back
  // the second.
  EXPECT_EQ(describe(decoder.feed("\x14", kTeacherChordWait)), describe({key('\x14')}));
  // The second's wait starts at its own arrival, so it ends at twice the wait, not at the first
  // one's deadline.
  EXPECT_EQ(decoder.nextExpiry(), 2 * kTeacherChordWait);
  EXPECT_EQ(describe(decoder.expire(2 * kTeacherChordWait)), describe({key('\x14')}));
}

// A caller may be late and feed new bytes without calling expire first. The time given with the
// bytes decides, so an arrow's ending that comes after the deadline does not turn the old Esc into
// an arrow key, and all three keys come out at once, in the order typed.
TEST(TerminalKeysTest, KeysAfterAnExpiredWaitAreNotHeldBack) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b", 0).empty());
  // The Esc's wait ran out before these bytes came: it is the Esc key, and "[A" are two characters.
  EXPECT_EQ(describe(decoder.feed("[A", kEscapeWait + 5)), describe({key('\x1b'), key('['), key('A')}));
}

}  // namespace
