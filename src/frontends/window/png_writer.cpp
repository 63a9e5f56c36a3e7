// PNG chunks with their CRC, around a zlib stream of stored deflate blocks with its Adler-32 checksum.
#include "frontends/window/png_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <string_view>

namespace manyfold {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Works bit by bit without a table, lowest bit first. The register starts as all ones and is
// inverted at the end, as PNG's CRC requires, so empty input gives 0.
std::uint32_t crc32(const Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    // The subtraction turns the low bit into a mask: 1 becomes all ones and applies the
    // polynomial, 0 becomes 0 and leaves only the shift.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// Two running sums, the second adding up the first after each byte; empty input gives 1. Reducing
// at every step keeps both below 65521, so each fits its 16-bit half of the result.
std::uint32_t adler32(const Bytes& bytes) {
  std::uint32_t low = 1;
  std::uint32_t high = 0;
  for (const std::uint8_t byte : bytes) {
    low = (low + byte) % 65521;
    high = (high + low) % 65521;
  }
  return (high << 16) | low;
}

void appendBigEndian(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The CRC covers the type and the data but not the length, so those two are joined first and the
// length goes in front afterwards.
void writeChunk(std::ostream& out, std::string_view type, const Bytes& data) {
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  Bytes chunk;
  appendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), typed.begin(), typed.end());
  appendBigEndian(chunk, crc32(typed));
  out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
}

// Each row opens with filter type 0 (none).
Bytes scanLines(const RgbImage& image) {
  // The picture must hold width * height * 3 bytes; nothing here checks it.
  const auto rowBytes = static_cast<std::size_t>(image.width) * 3;
  Bytes lines;
  for (int row = 0; row < image.height; ++row) {
    lines.push_back(0);
    const auto start = image.rgb.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
    lines.insert(lines.end(), start, start + static_cast<std::ptrdiff_t>(rowBytes));
  }
  return lines;
}

Bytes storedZlibStream(const Bytes& raw) {
  // A stored block gives its length in 16 bits, so longer data is split: 70000 bytes become blocks
  // of 65535 and 4465.
  constexpr std::size_t kLargestBlock = 65535;
  Bytes stream = {0x78, 0x01};
  std::size_t done = 0;
  // The body runs once even for empty input, because the stream still needs a block marked as
  // last.
  do {
    const std::size_t length = std::min(kLargestBlock, raw.size() - done);
    const bool last = done + length == raw.size();
    // Bit 0 marks the last block and the two bits above it, both 0, mean stored; the rest of the
    // byte is padding, as a stored block's length starts on a byte boundary.
    stream.push_back(last ? 1 : 0);
    const auto size = static_cast<std::uint16_t>(length);
    const auto complement = static_cast<std::uint16_t>(~size);
    // Deflate wants the length and its complement low byte first, unlike the big-endian checksum
    // that ends the stream.
    stream.insert(stream.end(), {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                                 static_cast<std::uint8_t>(complement), static_cast<std::uint8_t>(complement >> 8)});
    stream.insert(stream.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                  raw.begin() + static_cast<std::ptrdiff_t>(done + length));
    done += length;
  } while (done < raw.size());
  // The checksum is of the raw bytes, without the block headers.
  appendBigEndian(stream, adler32(raw));
  return stream;
}

std::uint32_t pixelAt(const RgbImage& image, std::size_t pixel) {
  const std::size_t at = pixel * 3;
  return (std::uint32_t{image.rgb[at]} << 16) | (std::uint32_t{image.rgb[at + 1]} << 8) | image.rgb[at + 2];
}

// The picture's colours in the order they first appear; more than four only when there are more.
std::vector<std::uint32_t> paletteOf(const RgbImage& image) {
  std::vector<std::uint32_t> palette;
  const auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  // The search stops at a fifth colour, which is enough to tell the caller that the picture does
  // not fit.
  for (std::size_t pixel = 0; pixel < pixels && palette.size() <= 4; ++pixel) {
    const std::uint32_t rgb = pixelAt(image, pixel);
    if (std::find(palette.begin(), palette.end(), rgb) == palette.end()) palette.push_back(rgb);
  }
  return palette;
}

// Each row opens with filter type 0 (none); four pixels a byte, the leftmost in the high bits.
Bytes indexedScanLines(const RgbImage& image, const std::vector<std::uint32_t>& palette) {
  Bytes lines;
  for (int row = 0; row < image.height; ++row) {
    lines.push_back(0);
    for (int column = 0; column < image.width; column += 4) {
      std::uint8_t packed = 0;
      for (int inByte = 0; inByte < 4; ++inByte) {
        // Places past the right edge stay 0: a row of 5 pixels takes two bytes, the second using
        // only its top two bits.
        std::size_t index = 0;
        if (column + inByte < image.width) {
          const std::uint32_t rgb = pixelAt(image, static_cast<std::size_t>(row) * image.width + column + inByte);
          // The palette must hold every colour of the picture, otherwise the index would run past
          // its end.
          index = static_cast<std::size_t>(std::find(palette.begin(), palette.end(), rgb) - palette.begin());
        }
        // The shifts are 6, 4, 2 and 0, so indexes 1, 2, 3, 0 pack to 0x6C.
        packed = static_cast<std::uint8_t>(packed | index << (6 - 2 * inByte));
      }
      lines.push_back(packed);
    }
  }
  return lines;
}

void writeSignatureAndHeader(std::ostream& out, const RgbImage& image, std::uint8_t bitDepth, std::uint8_t colourType) {
  constexpr std::array<char, 8> kSignature = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  out.write(kSignature.data(), kSignature.size());
  Bytes header;
  appendBigEndian(header, static_cast<std::uint32_t>(image.width));
  appendBigEndian(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});  // deflate, filter set 0, no interlace
  writeChunk(out, "IHDR", header);
}

}  // namespace

void writePng(std::ostream& out, const RgbImage& image) {
  writeSignatureAndHeader(out, image, 8, 2);  // 8 bits a sample, RGB
  writeChunk(out, "IDAT", storedZlibStream(scanLines(image)));
  writeChunk(out, "IEND", {});
}

void writeFourColourPng(std::ostream& out, const RgbImage& image) {
  const std::vector<std::uint32_t> palette = paletteOf(image);
  // Decided before anything is written, so the stream gets only one signature and header.
  if (palette.size() > 4) return writePng(out, image);
  writeSignatureAndHeader(out, image, 2, 3);  // 2 bits an index, indexed colour
  Bytes entries;
  // An entry's position is the index the pixels use, so the order must stay that of the palette
  // passed to indexedScanLines. PNG also wants this chunk before the image data.
  for (const std::uint32_t rgb : palette) {
    entries.insert(entries.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                   static_cast<std::uint8_t>(rgb)});
  }
  writeChunk(out, "PLTE", entries);
  writeChunk(out, "IDAT", storedZlibStream(indexedScanLines(image, palette)));
  writeChunk(out, "IEND", {});
}

}  // namespace manyfold
