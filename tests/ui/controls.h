#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

#include <string_view>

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

}  // namespace pictoclip::test
