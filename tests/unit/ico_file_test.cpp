// The Windows icon kept in the tree: read back entry by entry with a reader
// of its own, it must hold the designed picture as drawn and every size the
// scaling makes, and equal what the tool makes now.
#include "IcoFile.h"
#include "IconScaling.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace plandrel::packaging;

namespace {

// The designed picture is converted to ARGB32 so that it compares pixel for pixel with decoded
// entries in the same format.
QImage SourceIcon() {
  return QImage(QStringLiteral(PLANDREL_ICON_SOURCE)).convertToFormat(QImage::Format_ARGB32);
}

// Reads width bytes at offset at as a little-endian number. The loop starts from the highest byte
// and shifts each lower byte in beneath it, so bytes 01 02 read with width 2 give 0x0201.
uint32_t Read(const QByteArray &bytes, qsizetype at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = value << 8 | uint8_t(bytes.at(at + i));
  return value;
}

// One directory entry as read back: its pixel size, the bit and colour counts from the directory,
// whether its data is PNG, and the decoded picture.
struct Entry {
  int size, bitCount, colourCount;
  bool png;
  QImage image;
};

// A bottom-up icon bitmap: colours through the palette (4 bits) or as they
// stand (32 bits, with their own alpha), clear wherever the mask is set.
QImage DecodeBitmap(const QByteArray &data, int size) {
  // The bit count is at byte 14 of the 40-byte header. A 4-bit bitmap has a 16-entry palette after
  // the header, so its pixels start at 40 + 64 = 104; a 32-bit one starts right at 40.
  const int bits = int(Read(data, 14, 2));
  const int paletteSize = bits == 4 ? 16 : 0;
  const qsizetype pixels = 40 + 4 * paletteSize;
  // Rows are padded to whole 32-bit words: 32 pixels take 16 bytes at 4 bits and 128 at 32 bits.
  // The 1-bit mask takes 4 bytes per row and follows all the colour rows.
  const int rowBytes = (size * bits + 31) / 32 * 4;
  const int maskRowBytes = (size + 31) / 32 * 4;
  const qsizetype mask = pixels + qsizetype(rowBytes) * size;
  QImage image(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y) {
    // Rows are stored bottom-up, so image row y is stored row size - 1 - y, in both the colour
    // data and the mask.
    const qsizetype row = pixels + qsizetype(rowBytes) * (size - 1 - y);
    const qsizetype maskRow = mask + qsizetype(maskRowBytes) * (size - 1 - y);
    for (int x = 0; x < size; ++x) {
      QRgb colour;
      if (bits == 4) {
        const int byte = uint8_t(data.at(row + x / 2));
        // Two pixels share a byte, with the left one in the high nibble.
        const int index = x % 2 == 0 ? byte >> 4 : byte & 15;
        // Palette entries carry no alpha of their own, so they are made opaque here.
        colour = Read(data, 40 + 4 * index, 4) | 0xFF000000;
      } else {
        colour = Read(data, row + 4 * x, 4);
      }
      // Mask bits run from the high bit down, one per pixel, and a set bit makes the pixel fully
      // clear.
      const bool clear = uint8_t(data.at(maskRow + x / 8)) & (0x80 >> (x % 8));
      image.setPixel(x, y, clear ? 0 : colour);
    }
  }
  return image;
}

std::vector<Entry> ReadIco(const QByteArray &bytes) {
  std::vector<Entry> entries;
  // Fewer than 6 bytes, or a header whose first two fields are not 0 and 1, give no entries.
  if (bytes.size() < 6 || Read(bytes, 0, 2) != 0 || Read(bytes, 2, 2) != 1)
    return entries;
  const int count = int(Read(bytes, 4, 2));
  for (int i = 0; i < count; ++i) {
    // Directory entries are 16 bytes each and follow the 6-byte header. A width byte of 0 stands
    // for 256.
    const qsizetype at = 6 + 16 * i;
    const int size = uint8_t(bytes.at(at)) == 0 ? 256 : uint8_t(bytes.at(at));
    // The data's length is read at byte 8 of the entry and its offset at byte 12.
    const QByteArray data = bytes.mid(Read(bytes, at + 12, 4), Read(bytes, at + 8, 4));
    // Data that starts with the PNG signature is decoded as PNG; anything else is decoded as a
    // bitmap.
    const bool png = data.startsWith("\x89PNG");
    const QImage image = png ? QImage::fromData(data, "PNG").convertToFormat(QImage::Format_ARGB32)
                             : DecodeBitmap(data, size);
    // The bit count is read at byte 6 of the entry and the colour count at byte 2.
    entries.push_back({size, int(Read(bytes, at + 6, 2)), uint8_t(bytes.at(at + 2)), png, image});
  }
  return entries;
}

QByteArray CommittedIco() {
  QFile file(QStringLiteral(PLANDREL_WINDOWS_ICON));
  // A file that cannot be opened gives empty bytes, so ReadIco returns no entries and each test
  // stops at its first assertion.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(IcoFileTest, FirstEntryIsTheDesignedPictureInSixteenColours) {
  const std::vector<Entry> entries = ReadIco(CommittedIco());
  ASSERT_FALSE(entries.empty());
  const Entry &designed = entries.front();
  EXPECT_EQ(designed.size, 32);
  EXPECT_EQ(designed.bitCount, 4);
  EXPECT_EQ(designed.colourCount, 16);
  EXPECT_FALSE(designed.png);
  EXPECT_EQ(designed.image, SourceIcon());
}

TEST(IcoFileTest, EverySizeIsTheScaledPicture) {
  const std::vector<Entry> entries = ReadIco(CommittedIco());
  // There is one entry beyond the scaled sizes, because the designed picture comes first.
  ASSERT_EQ(entries.size(), WindowsIconSizes().size() + 1);
  const QImage source = SourceIcon();
  for (size_t i = 0; i < WindowsIconSizes().size(); ++i) {
    const int size = WindowsIconSizes()[i];
    const Entry &entry = entries[i + 1];
    EXPECT_EQ(entry.size, size);
    EXPECT_EQ(entry.bitCount, 32) << size;
    // The system keeps its largest icons compressed; smaller ones as bitmaps,
    // which every version of it reads.
    EXPECT_EQ(entry.png, size == 256) << size;
    EXPECT_EQ(entry.image, iconAtSize(source, size)) << size;
  }
}

TEST(IcoFileTest, CommittedFileIsWhatTheToolMakes) {
  EXPECT_EQ(CommittedIco(), IcoFile(SourceIcon()))
      << "remake it: plandrel_make_ico src/resources/MAINICON.xpm src/resources/win32/MAINICON.ico";
}

// IcoFile answers with empty bytes for a 48-pixel picture, for a colour not in the designed
// picture, and for a pixel that is half clear.
TEST(IcoFileTest, RefusesWhatIsNotTheDesignedKindOfPicture) {
  QImage wrongSize = SourceIcon().scaled(48, 48);
  EXPECT_TRUE(IcoFile(wrongSize).isEmpty());

  QImage foreignColour = SourceIcon();
  foreignColour.setPixel(16, 16, qRgb(0x12, 0x34, 0x56));
  EXPECT_TRUE(IcoFile(foreignColour).isEmpty());

  QImage halfClear = SourceIcon();
  halfClear.setPixel(16, 16, qRgba(255, 0, 0, 128));
  EXPECT_TRUE(IcoFile(halfClear).isEmpty());
}

} // namespace
