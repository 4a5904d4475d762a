#include "ui/accessibility_guard.h"

#include <QAccessible>
#include <QCoreApplication>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define PICTOCLIP_ATSPI_GUARD 1
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#endif

namespace accessibility_guard {

#ifdef PICTOCLIP_ATSPI_GUARD

namespace {

// The bridge's connection and the subtree it serves every object under.
const char kConnection[] = "a11y";
const char kObjects[] = "/org/a11y/atspi/accessible";

// Stands in front of the bridge's adaptor: refuses Properties calls that
// carry fewer than two arguments and hands it everything else.
class Guard : public QDBusVirtualObject {
public:
    Guard(QDBusVirtualObject *bridge, QObject *parent) : QDBusVirtualObject(parent), bridge(bridge)
    {
    }

    QString introspect(const QString &path) const override { return bridge->introspect(path); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
            message.arguments().size() < 2) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                         QStringLiteral("Ask for each property with Get")));
            return true;
        }
        return bridge->handleMessage(message, connection);
    }

private:
    QDBusVirtualObject *bridge;
};

// Puts the guard in front of the bridge's adaptor once the bridge has
// registered it; does nothing before that, or when it is already there.
void guardBridge()
{
    QDBusConnection bus(QString::fromLatin1(kConnection));
    if (!bus.isConnected())
        return;
    const QString path = QString::fromLatin1(kObjects);
    auto *bridge = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(path));
    if (!bridge || dynamic_cast<Guard *>(bridge))
        return;
    bus.unregisterObject(path, QDBusConnection::UnregisterTree);
    auto *guard = new Guard(bridge, bridge);
    if (!bus.registerVirtualObject(path, guard, QDBusConnection::SubPath)) {
        delete guard;
        bus.registerVirtualObject(path, bridge, QDBusConnection::SubPath);
    }
}

// The bridge turns accessibility on when a screen reader appears, then
// registers its adaptor in the same call: the guard follows right after.
class Watch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QMetaObject::invokeMethod(QCoreApplication::instance(), guardBridge,
                                      Qt::QueuedConnection);
    }
};

}  // namespace

void install()
{
    static Watch watch;
    QAccessible::installActivationObserver(&watch);
    guardBridge();
}

#else

void install() {}

#endif

}  // namespace accessibility_guard
