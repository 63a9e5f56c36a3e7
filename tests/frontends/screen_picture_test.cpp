// The picture of the window and the page: the rows they take, applied one present after another, always give
// the picture a full redraw would give, the blinking underline included; the underline itself sits in the
// cursor's cell; each pixel order gives the colours as its taker reads them.
#include "frontends/shared/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "frontends/shared/palette.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::Question;

const std::bitset<kScreenHeight> kAllRows = std::bitset<kScreenHeight>().set();

// The window's texture: it holds what was uploaded to it, and nothing else.
struct UploadedTexture {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kPixelCount, 0);

  void upload(const ScreenPicture& picture, const std::vector<RowRun>& runs) {
    for (const RowRun& run : runs) {
      const auto rows = picture.rows(run);
      std::copy(rows.begin(), rows.end(), pixels.begin() + static_cast<std::ptrdiff_t>(run.first) * kScreenWidth);
    }
  }
};

// The picture drawn from nothing, whole.
std::vector<std::uint32_t> fullRedraw(const VirtualScreen& screen, std::optional<CellPosition> underline) {
  ScreenPicture picture{PixelOrder::Argb};
  picture.update(screen, kAllRows);
  picture.showUnderline(underline);
  const auto rows = picture.rows({0, kScreenHeight});
  return {rows.begin(), rows.end()};
}

// The first row at which the texture differs from a full redraw, or -1.
int firstDifferentRow(const UploadedTexture& texture, const std::vector<std::uint32_t>& expected) {
  if (texture.pixels == expected) return -1;
  const auto difference = std::mismatch(texture.pixels.begin(), texture.pixels.end(), expected.begin());
  return static_cast<int>((difference.first - texture.pixels.begin()) / kScreenWidth);
}

// Every present of a lesson, as the window takes it (the rows the screen marks), and a blink of the
// underline after each, off and on again.
class WindowUploads {
 public:
  explicit WindowUploads(ScriptedDevice& device) {
    device.onPresent([this](const VirtualScreen& screen) { take(screen); });
  }

  int presents = 0;
  int rowsUploaded = 0;
  int underlinesSeen = 0;
  std::vector<std::string> faults;

 private:
  void take(const VirtualScreen& screen) {
    ++presents;
    const std::optional<CellPosition> cursor = screen.inputCursor();
    if (cursor) ++underlinesSeen;
    picture_.update(screen, screen.damage().pixelRows);
    const std::vector<std::uint32_t> withUnderline = fullRedraw(screen, cursor);
    const std::vector<std::uint32_t> withoutUnderline = cursor ? fullRedraw(screen, std::nullopt) : withUnderline;
    for (const std::optional<CellPosition> underline : {cursor, std::optional<CellPosition>{}, cursor}) {
      picture_.showUnderline(underline);
      const std::vector<RowRun> runs = picture_.takeChangedRuns();
      for (const RowRun& run : runs) rowsUploaded += run.count;
      texture_.upload(picture_, runs);
      const int row = firstDifferentRow(texture_, underline ? withUnderline : withoutUnderline);
      if (row >= 0 && faults.size() < 5) {
        faults.push_back("present " + std::to_string(presents) + (underline ? " with" : " without") +
                         " the underline: pixel row " + std::to_string(row) + " differs; the screen shows\n" +
                         screenText(screen));
      }
    }
  }

  ScreenPicture picture_{PixelOrder::Argb};
  UploadedTexture texture_;
};

// Item 3 with every kind of answer a lesson sees: wrong marker stops with their flashes, a wrong sentence
// long enough to wrap and scroll the screen, its hint, then the right answer.
void answerItemThreeTheLongWay(ScriptedDevice& device) {
  const NounItem item = script::lessonItem(3);
  script::chooseOnMarker(device, Question::Spelling, item.spellingCode % 4 + 1);
  script::chooseOnMarker(device, Question::Spelling, item.spellingCode);
  script::chooseOnMarker(device, Question::Pronunciation, item.soundCode % 4 + 1);
  script::chooseOnMarker(device, Question::Pronunciation, item.soundCode);
  device.when(script::sentencePrompt()).type("ABCDEFGHIJKLMNO");
  for (int chunk = 0; chunk < 7; ++chunk) device.type("PQRSTUVWXYZABCD");
  device.type("\b\b\b\x1b\r");
  script::continueFromHint(device);
  script::typeSentenceAnswer(device, item.answer);
  script::closeSentence(device);
  script::continueFromScores(device);
}

TEST(ScreenPicture, UploadedRowsGiveAFullRedrawAfterEveryStepOfAWholeLesson) {
  ScriptedLesson run;
  WindowUploads uploads(run.device);
  script::beginLesson(run.device);
  script::answerItemsRight(run.device, 1, 2);
  answerItemThreeTheLongWay(run.device);
  script::answerItemsRight(run.device, 4, 80);
  run.device.when(showsAt(12, 1, "1. RETURN TO DOS")).type("4\r");
  run.run();

  EXPECT_TRUE(run.device.scriptDone());
  for (const std::string& fault : uploads.faults) ADD_FAILURE() << fault;
  EXPECT_GT(uploads.underlinesSeen, 80) << "the lines typed showed the cursor";
  const int rowsOfFullUploads = uploads.presents * 3 * kScreenHeight;
  EXPECT_LT(uploads.rowsUploaded, rowsOfFullUploads / 4) << "most presents upload a few rows";
}

TEST(ScreenPicture, TheUnderlineFillsTheLowestRowOfItsCellInTheTextColourAndGoesWithoutATrace) {
  VirtualScreen screen;
  screen.moveCursor({22, 3});
  screen.putCharacter('W');
  ScreenPicture picture{PixelOrder::Argb};
  picture.update(screen, kAllRows);
  const std::vector<std::uint32_t> plain = fullRedraw(screen, std::nullopt);

  picture.showUnderline(CellPosition{22, 4});
  const int underlineRow = 22 * kCellSize - 1;
  EXPECT_EQ(picture.takeChangedRuns(), (std::vector<RowRun>{{0, kScreenHeight}})) << "the first upload is whole";
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool underlined = y == underlineRow && x >= 3 * kCellSize && x < 4 * kCellSize;
      const std::uint32_t expected = underlined ? 0xFF000000u | rgbOf(Colour::White) : plain[y * kScreenWidth + x];
      ASSERT_EQ(picture.row(y)[static_cast<std::size_t>(x)], expected) << "pixel (" << x << ", " << y << ")";
    }
  }

  picture.showUnderline(std::nullopt);
  EXPECT_EQ(picture.takeChangedRuns(), (std::vector<RowRun>{{underlineRow, 1}}));
  const auto shown = picture.rows({0, kScreenHeight});
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), plain.begin())) << "the screen's own pixels are back";
}

TEST(ScreenPicture, ChangedRowsAreUploadedAsRunsOfNeighbours) {
  struct Case {
    const char* name;
    std::vector<int> rows;
    std::vector<RowRun> runs;
  };
  const Case cases[] = {
      {"nothing changed", {}, {}},
      {"one row", {7}, {{7, 1}}},
      {"a text row", {8, 9, 10, 11, 12, 13, 14, 15}, {{8, 8}}},
      {"two cells apart", {0, 1, 2, 5, 6}, {{0, 3}, {5, 2}}},
      {"the first and the last row", {0, 199}, {{0, 1}, {199, 1}}},
  };
  const VirtualScreen screen;
  for (const Case& testCase : cases) {
    ScreenPicture picture{PixelOrder::Argb};
    static_cast<void>(picture.takeChangedRuns());
    std::bitset<kScreenHeight> rows;
    for (const int row : testCase.rows) rows.set(static_cast<std::size_t>(row));
    picture.update(screen, rows);
    EXPECT_EQ(picture.takeChangedRuns(), testCase.runs) << testCase.name;
    EXPECT_TRUE(picture.takeChangedRuns().empty()) << testCase.name << ": taken runs count as uploaded";
  }
}

// The window's texture reads 0xAARRGGBB words; the page's canvas reads the bytes R, G, B, A.
TEST(ScreenPicture, EachPixelOrderGivesTheColoursAsItsTakerReadsThem) {
  VirtualScreen screen;
  screen.setPixel(0, 0, Colour::Cyan);
  screen.setPixel(1, 0, Colour::Magenta);
  screen.setPixel(2, 0, Colour::White);
  const std::pair<Colour, std::array<int, 4>> colours[] = {{Colour::Cyan, {0x55, 0xFF, 0xFF, 0xFF}},
                                                           {Colour::Magenta, {0xFF, 0x55, 0xFF, 0xFF}},
                                                           {Colour::White, {0xFF, 0xFF, 0xFF, 0xFF}},
                                                           {Colour::Black, {0x00, 0x00, 0x00, 0xFF}}};
  ScreenPicture window{PixelOrder::Argb};
  ScreenPicture page{PixelOrder::RgbaBytes};
  window.update(screen, kAllRows);
  page.update(screen, kAllRows);
  for (std::size_t x = 0; x < 4; ++x) {
    const auto& [colour, rgba] = colours[x];
    EXPECT_EQ(window.row(0)[x], 0xFF000000u | rgbOf(colour)) << "window, pixel " << x;
    const std::span<const std::byte> bytes = page.bytes().subspan(4 * x, 4);
    for (std::size_t byte = 0; byte < 4; ++byte) {
      EXPECT_EQ(std::to_integer<int>(bytes[byte]), rgba[byte]) << "page, pixel " << x << ", byte " << byte;
    }
  }
}

}  // namespace
}  // namespace manyfold
