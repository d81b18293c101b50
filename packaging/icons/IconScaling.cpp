#include "IconScaling.h"

#include <algorithm>
#include <cmath>

namespace plandrel::packaging {

namespace {

// Each target pixel takes the colours of the source pixels it covers,
// weighted by the covered area and by their opacity (clear pixels lend no
// black), and is then made fully opaque or fully clear like the source's
// 1-bit mask: a half-clear rim would show as a pale halo on a dark panel. A
// pixel three tenths covered is already opaque: the ring is one or two source
// pixels wide, and where it falls across a pixel border it would otherwise
// drop out at the edge and leave only a pale mix of blue and white inside.
// The same rule on every side keeps the round ring round; Qt's own smooth
// scaling made it thicker on one side at 24.
QImage averagedWithHardMask(const QImage &source, int size) {
  const double step = double(source.width()) / size;
  const double stepY = double(source.height()) / size;
  QImage target(size, size, QImage::Format_ARGB32);
  for (int ty = 0; ty < size; ++ty) {
    const double top = ty * stepY, bottom = top + stepY;
    auto *out = reinterpret_cast<QRgb *>(target.scanLine(ty));
    for (int tx = 0; tx < size; ++tx) {
      const double left = tx * step, right = left + step;
      double area = 0, alpha = 0, red = 0, green = 0, blue = 0;
      for (int y = int(top); y < int(std::ceil(bottom)); ++y) {
        const double h = std::min(bottom, y + 1.0) - std::max(top, double(y));
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = int(left); x < int(std::ceil(right)); ++x) {
          const double w = (std::min(right, x + 1.0) - std::max(left, double(x))) * h;
          const double a = w * qAlpha(in[x]) / 255.0;
          area += w;
          alpha += a;
          red += a * qRed(in[x]);
          green += a * qGreen(in[x]);
          blue += a * qBlue(in[x]);
        }
      }
      // The tolerance makes a border case come out alike on both sides.
      if (alpha * 10 < area * 3 - 1e-9) {
        out[tx] = qRgba(0, 0, 0, 0);
        continue;
      }
      const auto channel = [alpha](double sum) {
        return std::clamp(int(std::lround(sum / alpha)), 0, 255);
      };
      out[tx] = qRgba(channel(red), channel(green), channel(blue), 255);
    }
  }
  return target;
}

} // namespace

QImage iconAtSize(const QImage &source, int size) {
  const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
  const bool wholeFraction = argb.width() % size == 0 && argb.height() % size == 0;
  if (size >= argb.width() || wholeFraction) {
    // Growing, or keeping every other row and column, leaves each of the
    // original's pixels a sharp square of one colour: a 16-colour picture
    // stays as crisp as it was drawn.
    return argb.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  // At an uneven ratio, picking pixels drops rows and columns irregularly:
  // the ring turns lumpy and the hands lose their shape.
  return averagedWithHardMask(argb, size);
}

} // namespace plandrel::packaging
