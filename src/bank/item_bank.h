#pragma once
// The item bank: the 80 nouns of the lesson in the order it presents them, and the 100 slots that the
// loader fills from the program's stored sequence at every start-up.
#include <array>
#include <string>
#include <string_view>

namespace manyfold {

struct NounItem {
  std::string singular;
  std::string plural;
  int spellingCode = 0;  // SpellingClass: 1 "ES", 2 "S", 3 "IES", 4 "OTHER"
  int soundCode = 0;     // SoundClass: 1 "S", 2 "Z", 3 "EZ", 4 "OTHER"
  std::string sentence;  // with one blank, a run of "-" where the answer belongs
  std::string answer;
  friend bool operator==(const NounItem&, const NounItem&) = default;
};

// The words of the classes, by code 1 to 4.
inline constexpr std::array<std::string_view, 4> kSpellingClassWords{"ES", "S", "IES", "OTHER"};
inline constexpr std::array<std::string_view, 4> kSoundClassWords{"S", "Z", "EZ", "OTHER"};

inline constexpr int kBankSlots = 100;
inline constexpr std::string_view kEndMarker = "EOF";

// Slots 1 to 100; a slot the loader did not fill holds empty texts and codes 0.
class ItemBank {
 public:
  NounItem& slot(int number);
  const NounItem& slot(int number) const;

 private:
  std::array<NounItem, kBankSlots> slots_{};
};

// The stored sequence: six values for each item (singular, plural, the two codes as digits, sentence,
// answer), then the end marker.
std::array<std::string_view, 481> const& storedItemSequence();

// Fills the slots from the stored sequence until the end marker, which stays in its slot's singular.
void loadItemBank(ItemBank& bank);

}  // namespace manyfold
