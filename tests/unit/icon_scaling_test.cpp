/*
 * Pins what iconAtSize makes from the 32-pixel designed icon at each packaged size. Every result
 * is square, and each pixel is fully clear or fully opaque. Whole multiples of 32 copy pixels
 * exactly, and 16 and every size from 32 up add no new colours. The uneven 22 and 24 keep the
 * symmetric round outline, a blue ring and the red hand. Asymmetry is the shared measure of the
 * outline; the last test shows that averaging weighs only opaque pixels.
 */
#include "IconScaling.h"

#include <QImage>
#include <gtest/gtest.h>
#include <set>

using plandrel::packaging::iconAtSize;

namespace {

QImage SourceIcon() {
  QImage icon(QStringLiteral(PLANDREL_ICON_SOURCE));
  return icon.convertToFormat(QImage::Format_ARGB32);
}

bool Opaque(QRgb p) {
  return qAlpha(p) == 255;
}
// A pixel counts as strong red when it is opaque, its red is at least 192, and its green and blue
// are at most 128.
bool StrongRed(QRgb p) {
  return Opaque(p) && qRed(p) >= 192 && qGreen(p) <= 128 && qBlue(p) <= 128;
}

// Pixels whose opacity differs from their mirror image's.
int Asymmetry(const QImage &image) {
  // Each pixel is compared with its left-right and its top-bottom mirror, so a mismatched pair
  // counts twice, once from each side.
  int differing = 0;
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool here = Opaque(image.pixel(x, y));
      differing += here != Opaque(image.pixel(w - 1 - x, y));
      differing += here != Opaque(image.pixel(x, h - 1 - y));
    }
  return differing;
}

TEST(IconScalingTest, SourceIsTheSymmetric32PixelIcon) {
  const QImage source = SourceIcon();
  ASSERT_FALSE(source.isNull());
  EXPECT_EQ(source.size(), QSize(32, 32));
  EXPECT_EQ(Asymmetry(source), 0);
}

TEST(IconScalingTest, EverySizeIsSquareWithAHardMask) {
  const QImage source = SourceIcon();
  // The opaque colours of the source are collected so that sizes made by picking source pixels can
  // be checked to add none.
  std::set<QRgb> palette;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (Opaque(source.pixel(x, y)))
        palette.insert(source.pixel(x, y));

  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QImage icon = iconAtSize(source, size);
    ASSERT_EQ(icon.size(), QSize(size, size)) << size;
    // Sizes 16 and from 32 up are made by picking pixels. 22 and 24 may mix colours, so only their
    // mask is checked.
    const bool keepsPixels = size == 16 || size >= 32;
    int halfClear = 0, newColours = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb p = icon.pixel(x, y);
        halfClear += qAlpha(p) != 0 && qAlpha(p) != 255;
        newColours += keepsPixels && Opaque(p) && !palette.count(p);
      }
    EXPECT_EQ(halfClear, 0) << size;
    EXPECT_EQ(newColours, 0) << size << ": sizes made by picking pixels keep the 16 colours";
  }
}

TEST(IconScalingTest, GrowsByWholeFactorsPixelForPixel) {
  const QImage source = SourceIcon();
  for (const int size : {64, 128, 256}) {
    const QImage icon = iconAtSize(source, size);
    // 64, 128 and 256 are 2, 4 and 8 times 32, so output pixel (x, y) must equal source pixel (x /
    // factor, y / factor). Clear pixels are compared by alpha only, since their colour does not
    // matter.
    const int factor = size / 32;
    int wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb got = icon.pixel(x, y), want = source.pixel(x / factor, y / factor);
        wrong += qAlpha(got) != qAlpha(want) || (Opaque(want) && got != want);
      }
    EXPECT_EQ(wrong, 0) << size;
  }
}

TEST(IconScalingTest, UnevenSizesKeepTheRoundOutline) {
  const QImage source = SourceIcon();
  for (const int size : {22, 24})
    EXPECT_EQ(Asymmetry(iconAtSize(source, size)), 0) << size;
}

TEST(IconScalingTest, SmallSizesKeepTheRedHand) {
  const QImage source = SourceIcon();
  for (const int size : {16, 22, 24}) {
    const QImage icon = iconAtSize(source, size);
    int red = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        red += StrongRed(icon.pixel(x, y));
    // Integer division gives the floor: at 16 pixels at least 5 strong red pixels are needed, at
    // 24 at least 8. The corner must stay clear and the centre opaque.
    EXPECT_GE(red, size / 3) << size << ": the hand runs a third of the way down";
    EXPECT_FALSE(Opaque(icon.pixel(0, 0))) << size;
    EXPECT_TRUE(Opaque(icon.pixel(size / 2, size / 2))) << size;
  }
}

TEST(IconScalingTest, UnevenSizesKeepTheRingBlueAllRound) {
  // Every opaque pixel at the outline (next to a clear one or the edge) is
  // the ring's blue, or a mix of it: the white face never reaches the edge.
  const QImage source = SourceIcon();
  for (const int size : {22, 24}) {
    const QImage icon = iconAtSize(source, size);
    const auto clear = [&](int x, int y) {
      // Positions outside the picture count as clear, so an opaque pixel on the border is part of
      // the outline.
      return x < 0 || y < 0 || x >= size || y >= size || !Opaque(icon.pixel(x, y));
    };
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Clear pixels, and opaque pixels with all four neighbours opaque, are skipped.
        if (clear(x, y) ||
            !(clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1)))
          continue;
        const QRgb p = icon.pixel(x, y);
        // Blue must exceed both red and green by at least 64. The ring's blue and blends of it
        // pass; white does not.
        EXPECT_TRUE(qBlue(p) >= qRed(p) + 64 && qBlue(p) >= qGreen(p) + 64)
            << size << " at " << x << "," << y << ": " << std::hex << p;
      }
  }
}

TEST(IconScalingTest, AveragingIgnoresTheColourOfClearPixels) {
  // A red stripe one pixel wide at the left of a clear 4 x 4 square: at 3
  // pixels the first column is three quarters red, so it is red, fully red
  // (the clear pixels lend it no black), and the rest is clear.
  QImage stripe(4, 4, QImage::Format_ARGB32);
  stripe.fill(qRgba(0, 0, 0, 0));
  for (int y = 0; y < 4; ++y)
    stripe.setPixel(0, y, qRgba(255, 0, 0, 255));
  // Output column 0 spans source x 0 to 4/3, and the red column fills 1 of that, which is three
  // quarters. Columns 1 and 2 span 4/3 to 4 and hold no red, so they stay clear.
  const QImage icon = iconAtSize(stripe, 3);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(icon.pixel(0, y), qRgba(255, 0, 0, 255)) << y;
    EXPECT_EQ(qAlpha(icon.pixel(1, y)), 0) << y;
    EXPECT_EQ(qAlpha(icon.pixel(2, y)), 0) << y;
  }
}

} // namespace
