// Tool: writes the program's Windows icon file from its designed picture.
//   plandrel_make_ico SOURCE OUTPUT.ico
// The Windows build takes the file committed in src/resources/win32, so that
// the cross build needs no Qt; a unit test keeps that file equal to what this
// tool makes.
#include "IcoFile.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE OUTPUT.ico\n", argv[0]);
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull()) {
    std::fprintf(stderr, "%s: cannot read the image %s\n", argv[0], argv[1]);
    return 1;
  }
  const QByteArray ico = plandrel::packaging::IcoFile(source);
  if (ico.isEmpty()) {
    std::fprintf(stderr, "%s: %s is not a 32 x 32 picture in 16 colours with a hard mask\n",
                 argv[0], argv[1]);
    return 1;
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
