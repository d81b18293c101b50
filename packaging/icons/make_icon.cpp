// Build-time tool: writes the program's icon at one size as a PNG file.
//   plandrel_make_icon SOURCE SIZE OUTPUT.png
#include "IconScaling.h"

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE SIZE OUTPUT.png\n", argv[0]);
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull()) {
    std::fprintf(stderr, "%s: cannot read the image %s\n", argv[0], argv[1]);
    return 1;
  }
  bool ok = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&ok);
  if (!ok || size <= 0) {
    std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[2]);
    return 2;
  }
  if (!plandrel::packaging::iconAtSize(source, size).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
