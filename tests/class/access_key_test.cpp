// The teacher's key: 128 random bits as hexadecimal, fresh each time, and the comparison of a request's key.
#include "class/access_key.h"

#include <gtest/gtest.h>

namespace {

// Makes two keys with makeAccessKey to check their form and that they differ, then offers
// keysMatch one fixed key and a row of near misses.
TEST(AccessKeyTest, EveryKeyIsThirtyTwoHexDigitsAndFresh) {
  const std::optional<std::string> one = manyfold::makeAccessKey();
  const std::optional<std::string> other = manyfold::makeAccessKey();
  ASSERT_TRUE(one && other);
  EXPECT_EQ(one->size(), 32U);
  EXPECT_EQ(one->find_first_not_of("0123456789abcdef"), std::string::npos) << *one;
  EXPECT_NE(*one, *other);
}

TEST(AccessKeyTest, OnlyTheWholeKeyMatches) {
  const std::string key = "00112233445566778899aabbccddeeff";
  struct Case {
    std::string offered;
    bool matches;
  };
  // The near misses are the empty key, one digit short, one digit too many, the last digit
  // changed, and the letters in upper case. A comparison by prefix or one blind to case would fail
  // here.
  for (const Case& c :
       {Case{key, true}, Case{"", false}, Case{key.substr(0, 31), false}, Case{key + "0", false},
        Case{"00112233445566778899aabbccddeefe", false}, Case{"00112233445566778899AABBCCDDEEFF", false}}) {
    EXPECT_EQ(manyfold::keysMatch(key, c.offered), c.matches) << c.offered;
  }
}

}  // namespace
