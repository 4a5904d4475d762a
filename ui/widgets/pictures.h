#pragma once

#include <QImage>

// The program's pictures, compiled in: decoding them needs no image plugin
// and no resource lookup at start-up.
namespace pictures {

QImage programIcon();  // 32 x 32
// Two-frame button bitmaps: normal, then disabled, side by side.
QImage helpButton();
QImage copyButton();
QImage closeButton();

}  // namespace pictures
