#pragma once

#include <QPoint>

class QWidget;

// The top-left corner of a top-level window's outer rectangle, as the system
// reports it (on Windows, GetWindowRect), and placing that corner.
QPoint outerTopLeft(QWidget *window);
void moveOuterTopLeft(QWidget *window, QPoint topLeft);
