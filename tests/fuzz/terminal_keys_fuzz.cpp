// Fuzzes the terminal's key decoder with arbitrary bytes arriving in arbitrary pieces and gaps. Each piece
// is a header byte (its gap before it, and its length) and then its bytes. After every piece every byte is
// accounted for (a key, part of a dropped sequence, or held in one not finished), no key comes from nothing,
// and once every wait has run out nothing is held any more.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "frontends/terminal/terminal_keys.h"

namespace {

using manyfold::kEscapeWait;
using manyfold::KeyDecoder;
using manyfold::kNoDeadline;
using manyfold::kTeacherChordWait;
using manyfold::Ticks;

// Gaps around the decoder's two waits, where its decisions change.
constexpr Ticks kGaps[8] = {0,
                            1,
                            kEscapeWait - 1,
                            kEscapeWait,
                            kEscapeWait + 1,
                            kTeacherChordWait - 1,
                            kTeacherChordWait,
                            3 * kTeacherChordWait};

void check(bool condition) {
  if (!condition) std::abort();
}

// Checks the account against what was fed, and that `events` new events came from new key bytes.
void checkAccount(const KeyDecoder& decoder, std::uint64_t fed, std::uint64_t keyedBefore, std::size_t events) {
  const manyfold::ByteAccount& account = decoder.account();
  check(account.read == fed);
  check(account.keyed + account.dropped + account.held == account.read);
  check(events <= account.keyed - keyedBefore);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  Ticks now = 0;
  std::uint64_t fed = 0;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t header = data[at++];
    now += kGaps[header & 7];
    const std::size_t length = std::min<std::size_t>((header >> 3) + 1, size - at);
    const std::uint64_t keyedBefore = decoder.account().keyed;
    std::size_t events = decoder.expire(now).size();
    const std::string_view bytes(reinterpret_cast<const char*>(data + at), length);
    events += decoder.feed(bytes, now).size();
    fed += length;
    at += length;
    checkAccount(decoder, fed, keyedBefore, events);
    check(decoder.nextExpiry() == kNoDeadline || decoder.nextExpiry() > now);
  }
  for (int round = 0; round < 4 && decoder.nextExpiry() != kNoDeadline; ++round) {
    const std::uint64_t keyedBefore = decoder.account().keyed;
    now = decoder.nextExpiry();
    checkAccount(decoder, fed, keyedBefore, decoder.expire(now).size());
  }
  check(decoder.nextExpiry() == kNoDeadline);
  check(decoder.account().held == 0);
  return 0;
}
