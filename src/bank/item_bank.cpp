// The content of the lesson. The sentences keep their blank as a run of "-"; the codes are stored as the
// digit characters and read as numbers by the loader.
#include "bank/item_bank.h"

#include <cassert>

namespace manyfold {

namespace {
// clang-format off
constexpr std::array<std::string_view, 481> kStoredSequence{
    // singular, plural, spelling code, sound code, sentence, answer
    "BEACH", "BEACHES", "1", "3", "TURKEY HAS MANY ------.", "BEACHES",  // 1
    "GRASS", "GRASS", "4", "4", "PLEASE DO NOT WALK ON THE ------.", "GRASS",  // 2
    "CAKE", "CAKES", "2", "1", "I WANT A PIECE OF ------.", "CAKE",  // 3
    "JOB", "JOBS", "2", "2", "THERE ARE NOT ENOUGH ------ FOR US.", "JOBS",  // 4
    "LETTUCE", "LETTUCE", "4", "4", "DO YOU WANT SOME ------ IN THE SALAD?", "LETTUCE",  // 5
    "BED", "BEDS", "2", "2", "PLEASE MAKE MY ------.", "BED",  // 6
    "CLOSET", "CLOSETS", "2", "1", "THERE IS ONE ------ IN MY ROOM.", "CLOSET",  // 7
    "ADDRESS", "ADDRESSES", "1", "3", "I KNOW HIS SUMMER ------.", "ADDRESS",  // 8
    "FURNITURE", "FURNITURE", "4", "4", "THE MOVERS CARRIED THE ------.", "FURNITURE",  // 9
    "CEILING", "CEILINGS", "2", "2", "THAT LIGHT IS HANGING FROM THE ------.", "CEILING",  // 10
    "CHERRY", "CHERRIES", "3", "2", "THERE IS A BOWL OF ------ ON THE TABLE.", "CHERRIES",  // 11
    "ORANGE", "ORANGES", "2", "3", "I DO NOT LIKE ------.", "ORANGES",  // 12
    "PARTY", "PARTIES", "3", "2", "LET'S HAVE A ------ FOR TOM.", "PARTY",  // 13
    "GOLF", "GOLF", "4", "4", "I AM GOING TO PLAY ------ TOMORROW.", "GOLF",  // 14
    "ZOO", "ZOOS", "2", "2", "THE ISTANBUL ------ IS NOT VERY GOOD.", "ZOO",  // 15
    "WOMAN", "WOMEN", "4", "4", "THREE ------ ARE WAITING FOR THE BUS.", "WOMEN",  // 16
    "LOUNGE", "LOUNGES", "2", "3", "THEY ARE WAITING IN THE HOTEL ------.", "LOUNGE",  // 17
    "PEACH", "PEACHES", "1", "3", "I LOVE TO EAT ------.", "PEACHES",  // 18
    "SOUP", "SOUP", "4", "4", "WE HAVE TOMATO ------.", "SOUP",  // 19
    "TV", "TVS", "2", "2", "THERE IS A ------ IN THE LIVING ROOM.", "TV",  // 20
    "MUSIC", "MUSIC", "4", "4", "THOSE MUSICIANS PLAYED GOOD ------.", "MUSIC",  // 21
    "WEEK", "WEEKS", "2", "1", "COME BACK IN TWO ------.", "WEEKS",  // 22
    "MONEY", "MONEY", "4", "4", "GIVE ME ALL YOUR ------.", "MONEY",  // 23
    "PORCH", "PORCHES", "1", "3", "THE CHILDREN ARE PLAYING ON OUR ------.", "PORCH",  // 24
    "POOL", "POOLS", "2", "2", "THE BROWNS HAVE A LARGE ------.", "POOL",  // 25
    "BOAT", "BOATS", "2", "1", "WE HAVE A VERY SMALL ------.", "BOAT",  // 26
    "FLOWER", "FLOWERS", "2", "2", "DO NOT PICK THOSE ------.", "FLOWERS",  // 27
    "COUCH", "COUCHES", "1", "3", "THAT ------ IS TOO HEAVY TO CARRY.", "COUCH",  // 28
    "CHILD", "CHILDREN", "4", "4", "THE GREENS HAVE THREE ------.", "CHILDREN",  // 29
    "GUEST", "GUESTS", "2", "1", "FIVE ------ ARE COMING TO DINNER.", "GUESTS",  // 30
    "HUNDRED", "HUNDREDS", "2", "2", "WE NEED TWO ------ APPLES.", "HUNDRED",  // 31
    "BASKET", "BASKETS", "2", "1", "RITA FILLED TWO ------ WITH FRUIT.", "BASKETS",  // 32
    "CORN", "CORN", "4", "4", "WE ATE SOME ------ LAST NIGHT.", "CORN",  // 33
    "BEAR", "BEARS", "2", "2", "THERE ARE ONLY TWO ----- IN THE ZOO.", "BEARS",  // 34
    "POTATO", "POTATOES", "1", "2", "------ ARE YELLOW OR WHITE.", "POTATOES",  // 35
    "WATCH", "WATCHES", "1", "3", "I WEAR A ------ ON MY LEFT WRIST.", "WATCH",  // 36
    "PIECE", "PIECES", "2", "3", "GIVE ME FOUR ------ OF CAKE.", "PIECES",  // 37
    "MIRROR", "MIRRORS", "2", "2", "THERE IS A ------ IN THE BATHROOM.", "MIRROR",  // 38
    "ZERO", "ZEROS", "2", "2", "THERE ARE TWO ------ IN THE NUMBER 100.", "ZEROS",  // 39
    "UNCLE", "UNCLES", "2", "2", "I DO NOT HAVE ANY ------.", "UNCLES",  // 40
    "WEATHER", "WEATHER", "4", "4", "THE ------ IS BEAUTIFUL TODAY.", "WEATHER",  // 41
    "BOX", "BOXES", "1", "3", "PUT THOSE ------ IN THE HALL.", "BOXES",  // 42
    "GYM", "GYMS", "2", "2", "THE BOYS ARE PLAYING IN THAT ------.", "GYM",  // 43
    "DISH", "DISHES", "1", "3", "WHERE DID YOU PUT THOSE ------?", "DISHES",  // 44
    "BANANA", "BANANAS", "2", "2", "THERE ARE FIVE ------ IN THE DISH.", "BANANAS",  // 45
    "FRUIT", "FRUIT", "4", "4", "A BANANA IS A ------.", "FRUIT",  // 46
    "HORSE", "HORSES", "2", "3", "THERE ARE TWO ------ IN THAT FIELD.", "HORSES",  // 47
    "DRESSER", "DRESSERS", "2", "2", "THERE IS A ------ IN MY BEDROOM.", "DRESSER",  // 48
    "FRIEND", "FRIENDS", "2", "2", "I DO NOT HAVE ANY ------.", "FRIENDS",  // 49
    "PURSE", "PURSES", "2", "3", "MY MOM HAS A LOT OF ------.", "PURSES",  // 50
    "LUNCH", "LUNCHES", "1", "3", "DID YOU EAT ANY ------ TODAY?", "LUNCH",  // 51
    "NAPKIN", "NAPKINS", "2", "2", "USE A ------ TO CLEAN YOUR FACE.", "NAPKIN",  // 52
    "YEAR", "YEARS", "2", "2", "I LIVED IN AMERICA FOR FOUR ------.", "YEARS",  // 53
    "MELON", "MELONS", "2", "2", "THERE IS A ------ IN THE REFRIGERATOR.", "MELON",  // 54
    "PHONE", "PHONES", "2", "2", "THAT ------ IS RINGING.", "PHONE",  // 55
    "BOWL", "BOWLS", "2", "2", "PUT THE EGGS IN THAT ------.", "BOWL",  // 56
    "BREAD", "BREAD", "4", "4", "WE ATE ------ THIS MORNING.", "BREAD",  // 57
    "CARD", "CARDS", "2", "2", "LET'S SEND THESE ------ TODAY.", "CARDS",  // 58
    "GIRAFFE", "GIRAFFES", "2", "1", "------ ARE TALL ANIMALS.", "GIRAFFES",  // 59
    "GLASS", "GLASSES", "1", "3", "WE NEED THREE ------ ON THE TABLE.", "GLASSES",  // 60
    "EGG", "EGGS", "2", "2", "THERE ARE TEN ------ IN THAT BOX.", "EGGS",  // 61
    "FAMILY", "FAMILIES", "3", "2", "FOUR ------ LIVE IN THIS BUILDING.", "FAMILIES",  // 62
    "BUILDING", "BUILDINGS", "2", "2", "THAT IS A VERY TALL ------.", "BUILDING",  // 63
    "SUIT", "SUITS", "2", "1", "MY DAD HAS A LOT OF ------.", "SUITS",  // 64
    "HOUR", "HOURS", "2", "2", "THEY LEFT HOME AFTER THREE ------.", "HOURS",  // 65
    "LAMP", "LAMPS", "2", "1", "THERE IS A ------ ON THE TABLE.", "LAMP",  // 66
    "CARROT", "CARROTS", "2", "1", "I HATE ------.", "CARROTS",  // 67
    "ONION", "ONIONS", "2", "2", "PUT AN ------ ON YOUR HAMBURGER.", "ONION",  // 68
    "NEIGHBOR", "NEIGHBORS", "2", "2", "WE DO NOT HAVE ANY ------.", "NEIGHBORS",  // 69
    "OCEAN", "OCEANS", "2", "2", "------ ARE BODIES OF WATER.", "OCEANS",  // 70
    "TOILET", "TOILETS", "2", "1", "THERE ARE MANY ------ IN OUR SCHOOL.", "TOILETS",  // 71
    "VEGETABLE", "VEGETABLES", "2", "2", "I DO NOT EAT MANY ------.", "VEGETABLES",  // 72
    "SHELF", "SHELVES", "4", "2", "PUT THE BOOKS ON THOSE ------.", "SHELVES",  // 73
    "GRAPE", "GRAPES", "2", "1", "------ ARE GREEN OR PURPLE.", "GRAPES",  // 74
    "BIRD", "BIRDS", "2", "2", "------ FLY.", "BIRDS",  // 75
    "FORK", "FORKS", "2", "1", "PUT THOSE ------ NEAR THE PLATES.", "FORKS",  // 76
    "CARPENTER", "CARPENTERS", "2", "2", "MY DAD IS A ------.", "CARPENTER",  // 77
    "FIELD", "FIELDS", "2", "2", "THERE ARE COWS IN THAT ------.", "FIELD",  // 78
    "LION", "LIONS", "2", "2", "THERE ARE NO ------ IN THE SEA.", "LIONS",  // 79
    "BLANKET", "BLANKETS", "2", "1", "I WANT TWO ------ ON MY BED.", "BLANKETS",  // 80
    "EOF",
};
// clang-format on

// A stored code is one digit character, "1" to "4".
int codeFromDigit(std::string_view stored) {
  // The caller passes exactly one character. The assertion accepts 0 to 9, so the narrower range
  // of 1 to 4 rests on the table's contents, and a build with NDEBUG defined checks nothing here.
  assert(stored.size() == 1 && stored[0] >= '0' && stored[0] <= '9' && "a stored code is one digit");
  // The digit characters are consecutive, so subtracting '0' gives the number: the stored "3" of
  // CHERRY becomes the spelling code 3.
  return stored[0] - '0';
}
}  // namespace

// Returns a reference to the same table that loadItemBank reads, so nothing is copied, and its
// views point at string literals that last for the whole run. Counting from 0, item n starts at
// index 6 * (n - 1): CAKE, item 3, fills 12 to 17. The 80 items take 480 values and the end marker
// stands at index 480, which is why the size is 481; adding an item means raising that size by six
// here, in the table and in the header.
std::array<std::string_view, 481> const& storedItemSequence() { return kStoredSequence; }

// Slots are numbered from 1 while the array counts from 0, so slot 1 is slots_[0] and slot 100 is
// slots_[99]. The reference points into the bank itself: writing through it changes the bank, as
// loadItemBank does, and it must not outlive the bank.
NounItem& ItemBank::slot(int number) {
  // Number 0 would index before the array and 101 past its end, so both are refused here rather
  // than read.
  assert(number >= 1 && number <= kBankSlots && "item slot out of range");
  return slots_[number - 1];
}

// The same lookup for a bank that may only be read; the range check and the shift by one must stay
// in step with the overload above.
const NounItem& ItemBank::slot(int number) const {
  assert(number >= 1 && number <= kBankSlots && "item slot out of range");
  return slots_[number - 1];
}

// Walks the stored sequence once with a single read position, six values to an item, filling slots
// from 1 upward until the marker turns up where a singular is expected. With the present table the
// items fill slots 1 to 80 and the marker lands in slot 81. Slots beyond the marker are not
// touched, so they are empty only if the bank was fresh when it was passed in.
void loadItemBank(ItemBank& bank) {
  std::size_t readPosition = 0;
  // Each call takes one value and moves the position on, so the order of the calls below is the
  // order of the columns in the table. The checked at() throws std::out_of_range if a sequence
  // without its marker runs out, instead of reading past the end.
  auto next = [&] { return std::string(kStoredSequence.at(readPosition++)); };
  // The limit guards the bank, not the table: a full hundred items would end the loop here without
  // the marker being read.
  for (int number = 1; number <= kBankSlots; ++number) {
    NounItem& item = bank.slot(number);
    // The singular is stored before it is tested, which is how the marker comes to stay in the
    // bank, where a reader of the slots can recognize the end of the items.
    item.singular = next();
    // Only the first value of a group is compared with the marker, so the sequence has to hold
    // whole groups of six. One value missing or added would shift every later column, and the
    // marker could then be taken for a plural or a sentence.
    if (item.singular == kEndMarker) return;
    item.plural = next();
    // The temporary string from next() lives until the end of the full statement, so the view that
    // codeFromDigit receives stays valid while it is read. The spelling code comes before the
    // sound code: BEACH stores "1", "3", giving spelling 1 and sound 3.
    item.spellingCode = codeFromDigit(next());
    item.soundCode = codeFromDigit(next());
    item.sentence = next();
    item.answer = next();
  }
}

}  // namespace manyfold
