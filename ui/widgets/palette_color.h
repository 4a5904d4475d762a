#pragma once

#include <QPalette>

class QColor;
class QWidget;

namespace palette_color {

// Sets one colour of a widget's palette.
void set(QWidget *widget, QPalette::ColorRole role, const QColor &color);

}  // namespace palette_color
