#pragma once

#include <QPalette>

class QColor;
class QWidget;

// Sets one colour of a widget's palette.
void setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);
