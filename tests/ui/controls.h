#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <string_view>

#include "ui/desktop/desktop.h"

namespace pictoclip::test {

// The control of `window` that has the object name `name`, found as a
// user's tool would find it; fails the test where there is none.
template <typename Control>
Control *control(const QObject *window, std::string_view name)
{
    auto *found =
        window->findChild<Control *>(QString::fromLatin1(name.data(), qsizetype(name.size())));
    EXPECT_NE(found, nullptr) << "no " << name;
    return found;
}

// Where `window`'s frame stands as the window system tells it, read by a
// place of its own that has learned nothing.
inline QPoint FramePosition(const QWidget *window)
{
    return WindowPlace(const_cast<QWidget *>(window)).frame();
}

}  // namespace pictoclip::test
