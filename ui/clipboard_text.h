#pragma once

class QString;
class QWidget;

// Replaces everything on the clipboard with plain text, set by the window
// `owner`. Throws std::runtime_error("Cannot open clipboard") when another
// program holds the clipboard open (on Windows, for longer than a moment),
// which then keeps its old content.
void setClipboardText(const QString &text, QWidget *owner);
