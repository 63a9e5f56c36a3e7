/*
 * Checks the bits of the font's glyphs as glyphFor returns them: which codes stay blank, that
 * printable characters differ from one another, how letters and digits sit in their cell, and
 * which bit is leftmost. A glyph is read as rows from top to bottom, one byte for each, and kBlank
 * is the measure for an empty one. The tests share no changing state, so their order does not
 * matter.
 */
#include "screen/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using manyfold::Glyph;
using manyfold::glyphFor;

constexpr Glyph kBlank{};

std::string printable(int code) {
  return std::string("'") + static_cast<char>(code) + "' (" + std::to_string(code) + ")";
}

bool columnLit(const Glyph& glyph, int column) {
  // Column 0 is shifted by 7 and so tests bit 7, the leftmost pixel; column 7 tests bit 0.
  return std::ranges::any_of(glyph, [column](std::uint8_t row) { return ((row >> (7 - column)) & 1) != 0; });
}

TEST(FontTest, SpaceAndNonPrintableCharactersAreBlank) {
  EXPECT_EQ(glyphFor(' '), kBlank);
  for (char character : {'\0', '\x01', '\t', '\n', '\x1f', '\x7f', '\x80', '\xa0', '\xff'}) {
    // Where char is signed, \x80 would print as -128; going through unsigned char shows it as 128.
    EXPECT_EQ(glyphFor(character), kBlank) << "code " << static_cast<int>(static_cast<unsigned char>(character));
  }
}

TEST(FontTest, EveryPrintableCharacterHasItsOwnVisibleGlyph) {
  for (int code = '!'; code <= '~'; ++code) {
    EXPECT_NE(glyphFor(static_cast<char>(code)), kBlank) << printable(code) << " draws nothing";
  }
  // The space takes part here too, and starting second after first compares each pair once.
  for (int first = ' '; first <= '~'; ++first) {
    for (int second = first + 1; second <= '~'; ++second) {
      EXPECT_NE(glyphFor(static_cast<char>(first)), glyphFor(static_cast<char>(second)))
          << printable(first) << " and " << printable(second) << " look the same";
    }
  }
}

TEST(FontTest, LettersAndDigitsKeepClearOfTheirNeighbours) {
  const std::string descenders = "gjpqy";
  for (int code = '!'; code <= '~'; ++code) {
    const char character = static_cast<char>(code);
    const bool letter = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
    const bool digit = character >= '0' && character <= '9';
    if (!letter && !digit) {
      continue;
    }
    const Glyph& glyph = glyphFor(character);
    EXPECT_FALSE(columnLit(glyph, 7)) << printable(code) << " touches the next cell";
    const bool descends = descenders.find(character) != std::string::npos;
    // Row 7 must be lit for the five descenders and empty for other letters and digits, so that
    // text on the row below does not run into them.
    EXPECT_EQ(glyph[7] != 0, descends) << printable(code) << " bottom row";
  }
  EXPECT_EQ(glyphFor('_')[7], 0xff) << "underscores should join into a line";
}

TEST(FontTest, BitSevenIsTheLeftmostPixel) {
  // A slash rises to the right and a backslash to the left.
  EXPECT_LT(glyphFor('/')[0], glyphFor('/')[6]);
  EXPECT_GT(glyphFor('\\')[0], glyphFor('\\')[6]);
  EXPECT_TRUE(columnLit(glyphFor('L'), 0));
  EXPECT_TRUE(columnLit(glyphFor('J'), 0));
}

}  // namespace
