#pragma once

#include <QPointer>

class QWidget;

// While alive, the always-on-top window that `owner` is or belongs to is an
// ordinary one, so that a box or the About window over it can stand above
// it. Suspensions of one window nest; the count lives with the window, so a
// window made later starts afresh whatever became of an earlier one.
class TopMostSuspension {
public:
    explicit TopMostSuspension(QWidget *owner);
    ~TopMostSuspension();
    TopMostSuspension(const TopMostSuspension &) = delete;
    TopMostSuspension &operator=(const TopMostSuspension &) = delete;

private:
    QPointer<QWidget> suspended_;
};
