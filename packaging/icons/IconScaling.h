#pragma once

#include <QImage>

namespace plandrel::packaging {

// The program's icon at SIZE x SIZE pixels for the desktop's icon theme. The
// source is a 16-colour image with a 1-bit mask; larger sizes keep its pixels
// as hard squares, smaller ones keep its shape and a mask as hard as the
// original's.
QImage iconAtSize(const QImage &source, int size);

} // namespace plandrel::packaging
