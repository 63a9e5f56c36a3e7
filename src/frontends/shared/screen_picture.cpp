// Converting rows of the core's screen into pixels and keeping the typing underline on top of them.
#include "frontends/shared/screen_picture.h"

#include <algorithm>

#include "frontends/shared/palette.h"

namespace manyfold {

namespace {
constexpr std::uint32_t kOpaque = 0xFF000000u;
// The underline has the colour of the text it follows.
constexpr Colour kUnderlineColour = Colour::White;

// Rows lie one after another without gaps, so pixel (0, 1) is at index 320.
std::size_t pixelIndex(int x, int y) {
  return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
}
}  // namespace

ScreenPicture::ScreenPicture(PixelOrder order)
    : order_(order), pixels_(kPixelCount, pixelOf(Colour::Black)), underlined_(kCellSize, pixelOf(Colour::Black)) {
  // With every row marked, the first takeChangedRuns gives the whole picture as one run, {0, 200}.
  markAllChanged();
}

std::uint32_t ScreenPicture::pixelOf(Colour colour) const {
  const std::uint32_t rgb = rgbOf(colour);
  if (order_ == PixelOrder::Argb) return kOpaque | rgb;
  const std::uint32_t red = rgb >> 16;
  const std::uint32_t green = (rgb >> 8) & 0xFF;
  const std::uint32_t blue = rgb & 0xFF;
  // Red takes the lowest byte, which a little-endian machine stores first: cyan, 0x55FFFF, becomes
  // 0xFFFFFF55, in memory 55 FF FF FF.
  return kOpaque | blue << 16 | green << 8 | red;
}

void ScreenPicture::update(const VirtualScreen& screen, const std::bitset<kScreenHeight>& rows) {
  for (int y = 0; y < kScreenHeight; ++y) {
    if (!rows[static_cast<std::size_t>(y)]) continue;
    for (int x = 0; x < kScreenWidth; ++x) pixels_[pixelIndex(x, y)] = pixelOf(screen.pixel(x, y));
  }
  // Added to the rows already marked, so changes from earlier updates that nobody has taken yet
  // are kept.
  changed_ |= rows;
  // A converted row under the underline holds the screen's pixels now: they are what the underline covers.
  if (underline_ && rows[static_cast<std::size_t>(underlineRow(*underline_))]) drawUnderline();
}

void ScreenPicture::showUnderline(std::optional<CellPosition> cell) {
  if (cell == underline_) return;
  // The old cell's pixels go back before underline_ changes, because restoreUnderlined finds their
  // place from it.
  if (underline_) restoreUnderlined();
  underline_ = cell;
  if (underline_) drawUnderline();
}

void ScreenPicture::drawUnderline() {
  const int y = underlineRow(*underline_);
  // Cells count from 1: row 25, column 2 begins at pixel (8, 199).
  const auto start = pixels_.begin() + static_cast<std::ptrdiff_t>(pixelIndex((underline_->column - 1) * kCellSize, y));
  // Saved before the fill, since restoreUnderlined can only put back what is copied here.
  std::copy(start, start + kCellSize, underlined_.begin());
  std::fill(start, start + kCellSize, pixelOf(kUnderlineColour));
  changed_.set(static_cast<std::size_t>(y));
}

void ScreenPicture::restoreUnderlined() {
  const int y = underlineRow(*underline_);
  const auto start = pixels_.begin() + static_cast<std::ptrdiff_t>(pixelIndex((underline_->column - 1) * kCellSize, y));
  std::copy(underlined_.begin(), underlined_.end(), start);
  changed_.set(static_cast<std::size_t>(y));
}

std::vector<RowRun> ScreenPicture::takeChangedRuns() {
  std::vector<RowRun> runs;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (!changed_[static_cast<std::size_t>(y)]) continue;
    // A row that follows directly on the last run lengthens it: changed rows 3, 4 and 7 give {3,
    // 2} and {7, 1}.
    if (!runs.empty() && runs.back().first + runs.back().count == y) {
      ++runs.back().count;
    } else {
      runs.push_back({y, 1});
    }
  }
  changed_.reset();
  return runs;
}

std::span<const std::uint32_t> ScreenPicture::row(int y) const { return rows({y, 1}); }

std::span<const std::uint32_t> ScreenPicture::rows(RowRun run) const {
  // A view into pixels_, not a copy: a later update or showUnderline shows through it. The run
  // must lie within the picture.
  return {pixels_.data() + pixelIndex(0, run.first), static_cast<std::size_t>(run.count) * kScreenWidth};
}

std::span<const std::byte> ScreenPicture::bytes() const { return std::as_bytes(std::span(pixels_)); }

}  // namespace manyfold
