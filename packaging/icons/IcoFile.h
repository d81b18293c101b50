#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace plandrel::packaging {

// The sizes of the Windows icon besides the designed 32 x 32 picture: what
// Explorer, the taskbar and the title bars ask for from 100 % to 400 %.
const std::vector<int> &WindowsIconSizes();

// The 16 colours of the designed picture's palette, in the order the system's
// own 16-colour palette lists them.
const std::vector<QRgb> &SixteenColours();

// The program's icon as a Windows .ico file: first the designed picture as
// drawn (32 x 32, 16 colours, 1-bit mask), then the picture at every size of
// WindowsIconSizes() in 32-bit colour (the largest as PNG, as the system
// keeps it). Empty when the source holds a colour that is not one of the
// 16 or a pixel that is neither opaque nor clear.
QByteArray IcoFile(const QImage &source);

} // namespace plandrel::packaging
