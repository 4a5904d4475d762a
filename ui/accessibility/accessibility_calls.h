#pragma once

// Which D-Bus calls Qt's AT-SPI adaptor may be handed: it reads the
// arguments it expects of a call without counting them, so it may only see
// calls whose arguments are those the object declares (the guard in
// ui/desktop/desktop.h).

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace accessibility_calls {

// What an introspection document declares: every method's in-argument
// signature by "interface.method", and every property as "interface:name".
QHash<QString, QString> declaredMembers(const QString &xml);

struct Call {
    QString interface;
    QString member;
    QString signature;
    QList<QVariant> arguments;
};

enum class Verdict {
    Pass,             // the adaptor reads no more than the call holds
    AskEachProperty,  // Properties.GetAll, of which it reads a second argument
    WrongArguments,   // any other call it would read past or misread
};

// The verdict on `call` to an object that declares `declared`.
Verdict judgeCall(const QHash<QString, QString> &declared, const Call &call);

}  // namespace accessibility_calls
