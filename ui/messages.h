#pragma once

#include <QString>

#include <functional>

class QWidget;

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

// The always-on-top window, which steps back while a box of ours is open.
void setTopMostWindow(QWidget *window);

// While alive, the top-most window is an ordinary one, so that a box or the
// About window can stand above it.
class TopMostSuspension {
public:
    TopMostSuspension();
    ~TopMostSuspension();
    TopMostSuspension(const TopMostSuspension &) = delete;
    TopMostSuspension &operator=(const TopMostSuspension &) = delete;

private:
    bool suspended_ = false;
};

// A modal box centred on the screen: the title, no icon, the text and OK.
void ShowMessage(const QString &text);

// Runs a handler; any failure that leaves it is shown in the error box, and
// the program goes on. This is the one place that catches and shows.
void runGuarded(const std::function<void()> &handler);
