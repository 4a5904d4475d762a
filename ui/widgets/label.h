#pragma once

class QColor;
class QFont;
class QLabel;
class QPoint;
class QString;
class QWidget;

namespace label {

// A label sized to its plain text, at `at` on `parent`.
QLabel *make(const QString &name, const QString &text, const QFont &font, const QColor &color,
             const QPoint &at, QWidget *parent);

}  // namespace label
