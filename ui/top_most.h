#pragma once

#include <QPointer>
#include <QWidget>

// The program's always-on-top window, which steps back while a box or the
// About window of ours is open. The main window owns one; boxes, which the
// event loop's guard shows without a window at hand, find it here.
class TopMostWindow {
public:
    explicit TopMostWindow(QWidget *window);
    ~TopMostWindow();
    TopMostWindow(const TopMostWindow &) = delete;
    TopMostWindow &operator=(const TopMostWindow &) = delete;

    // The newest window of the TopMostWindows alive now, or null.
    static QWidget *current();

private:
    QPointer<QWidget> window_;
};

// While alive, the top-most window is an ordinary one, so that a box or the
// About window can stand above it.
class TopMostSuspension {
public:
    TopMostSuspension();
    ~TopMostSuspension();
    TopMostSuspension(const TopMostSuspension &) = delete;
    TopMostSuspension &operator=(const TopMostSuspension &) = delete;

private:
    QPointer<QWidget> suspended_;
};
