/*
 * Builds the bytes of a Windows .ico file from one 32 x 32 picture. The picture is first checked
 * to have only opaque or clear pixels and only palette colours, and is kept as a 4-bit bitmap with
 * palette and 1-bit mask. Scaled copies at each listed size follow as 32-bit bitmaps, or as PNG at
 * 256. Each entry's bytes are built first, so IcoFile can then write the header, one 16-byte
 * directory record per entry with running offsets, and the data in the same order. A failed check
 * gives an empty array.
 */
#include "IcoFile.h"

#include "IconScaling.h"

#include <QBuffer>

#include <algorithm>
#include <cstdint>

namespace plandrel::packaging {

namespace {

// Low byte first, as the .ico and bitmap formats store their numbers; Put32 does the same over
// four bytes.
void Put16(QByteArray &out, int value) {
  out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}
void Put32(QByteArray &out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.append(char((value >> shift) & 0xFF));
}

struct Entry {
  int size;
  int bitCount;
  int colourCount;
  QByteArray data;
};

// A BITMAPINFOHEADER of an icon image: the height counts the colour rows
// and the mask's rows together.
void PutInfoHeader(QByteArray &out, int size, int bitCount, int paletteSize) {
  Put32(out, 40);
  Put32(out, uint32_t(size));
  Put32(out, uint32_t(size * 2));
  Put16(out, 1);
  Put16(out, bitCount);
  Put32(out, 0); // no compression
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, uint32_t(paletteSize));
  Put32(out, 0);
}

// The 1-bit mask, bottom row first, rows padded to 32 bits: 1 where the
// picture is clear.
void PutMask(QByteArray &out, const QImage &image) {
  // Each row is rounded up to whole 32-bit words: width 32 gives (63)/32*4 = 4 bytes, and width 20
  // also gives 4.
  const int rowBytes = (image.width() + 31) / 32 * 4;
  for (int y = image.height() - 1; y >= 0; --y) {
    QByteArray row(rowBytes, '\0');
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 0)
        row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    out.append(row);
  }
}

bool HardMask(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int alpha = qAlpha(image.pixel(x, y));
      if (alpha != 0 && alpha != 255)
        return false;
    }
  return true;
}

// The designed picture, pixel for pixel, as a 16-colour image. Clear pixels
// take colour 0 (black) under a set mask bit, which the system draws as
// the background.
bool SixteenColourEntry(const QImage &image, Entry &entry) {
  const std::vector<QRgb> &palette = SixteenColours();
  QByteArray data;
  PutInfoHeader(data, image.width(), 4, 16);
  for (const QRgb colour : palette)
    Put32(data, colour & 0xFFFFFF); // blue, green, red, 0
  // Four bits a pixel, padded to 32 bits: width 32 gives (128+31)/32*4 = 16 bytes.
  const int rowBytes = (image.width() * 4 + 31) / 32 * 4;
  for (int y = image.height() - 1; y >= 0; --y) {
    QByteArray row(rowBytes, '\0');
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      int index = 0;
      if (qAlpha(pixel) != 0) {
        // Alpha is forced to 0xFF because every palette entry is opaque, so only the colour is
        // compared.
        const auto found = std::find(palette.begin(), palette.end(), pixel | 0xFF000000);
        if (found == palette.end())
          return false;
        index = int(found - palette.begin());
      }
      // Even columns take the high nibble: index 9 at x = 0 gives 0x90.
      row[x / 2] = char(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
    }
    data.append(row);
  }
  PutMask(data, image);
  entry = {image.width(), 4, 16, data};
  return true;
}

Entry TrueColourEntry(const QImage &image) {
  QByteArray data;
  PutInfoHeader(data, image.width(), 32, 0);
  for (int y = image.height() - 1; y >= 0; --y)
    for (int x = 0; x < image.width(); ++x)
      Put32(data, image.pixel(x, y)); // blue, green, red, alpha
  PutMask(data, image);
  return {image.width(), 32, 0, data};
}

Entry PngEntry(const QImage &image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The PNG bytes stand in the entry whole; its directory record still says 32 bits.
  return {image.width(), 32, 0, data};
}

} // namespace

const std::vector<int> &WindowsIconSizes() {
  static const std::vector<int> sizes{16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
  return sizes;
}

const std::vector<QRgb> &SixteenColours() {
  static const std::vector<QRgb> colours{0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
                                         0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
                                         0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                         0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
  return colours;
}

QByteArray IcoFile(const QImage &source) {
  const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
  // Slot 0 is kept for the 16-colour entry, which goes first in the file.
  std::vector<Entry> entries(1);
  if (argb.width() != 32 || argb.height() != 32 || !HardMask(argb) ||
      !SixteenColourEntry(argb, entries[0]))
    return {};
  for (const int size : WindowsIconSizes()) {
    const QImage scaled = iconAtSize(argb, size);
    entries.push_back(size >= 256 ? PngEntry(scaled) : TrueColourEntry(scaled));
  }

  QByteArray out;
  Put16(out, 0);
  Put16(out, 1); // an icon, not a cursor
  Put16(out, int(entries.size()));
  // Data starts after the 6-byte header and the directory: 11 entries give 6 + 176 = 182.
  uint32_t offset = uint32_t(6 + 16 * entries.size());
  for (const Entry &entry : entries) {
    out.append(char(entry.size >= 256 ? 0 : entry.size)); // 0 stands for 256
    out.append(char(entry.size >= 256 ? 0 : entry.size));
    out.append(char(entry.colourCount));
    out.append('\0');
    // One colour plane, as every entry has.
    Put16(out, 1);
    Put16(out, entry.bitCount);
    Put32(out, uint32_t(entry.data.size()));
    Put32(out, offset);
    offset += uint32_t(entry.data.size());
  }
  for (const Entry &entry : entries)
    out.append(entry.data);
  return out;
}

} // namespace plandrel::packaging
