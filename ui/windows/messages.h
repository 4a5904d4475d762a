#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace messages {

// The program's title: the executable's name up to its first ".", with every
// letter after the first in lower case ("Pictoclip").
QString applicationTitle();
QString applicationTitleFor(const QString &executableFileName);

// A failure's message as the error box shows it: a final period is added
// when the last character's code is above that of ".".
QString withFinalPeriod(const QString &message);

// A text for a message to quote: ordinary texts whole, a longer one cut
// after kQuotedCharacters characters and ended by an ellipsis, so that the
// box shows at once and fits the screen.
inline constexpr int kQuotedCharacters = 32;
QString quotedPart(const QString &text);

// A modal box over `owner`, the window it belongs to, centred on its
// screen: the title, no icon, the text and OK.
void ShowMessage(QWidget *owner, const QString &text);

// Runs a handler of `owner`'s; any failure that leaves it is shown in the
// error box over `owner`, and the program goes on. This is the one place
// that catches and shows.
void runGuarded(QWidget *owner, const std::function<void()> &handler);

}  // namespace messages
