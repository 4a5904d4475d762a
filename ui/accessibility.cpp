#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>

#ifdef PICTOCLIP_ATSPI_GUARD
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#endif

#include "ui/widgets.h"

namespace accessibility {
namespace {

// A tile is a radio button to assistive technology: checked when red, and
// pressed through the same click as the mouse's.
class TileAccessible : public QAccessibleWidget {
public:
    explicit TileAccessible(TileWidget *tile) : QAccessibleWidget(tile, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = tile()->isSelected();
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            tile()->click();
    }

private:
    TileWidget *tile() const { return static_cast<TileWidget *>(widget()); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TileWidget")) {
        if (auto *tile = qobject_cast<TileWidget *>(object))
            return new TileAccessible(tile);
    }
    // A plain top-level widget would be a filler; a screen reader names the
    // window it enters by its frame.
    if (className == QLatin1String("TfmMain") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

#ifdef PICTOCLIP_ATSPI_GUARD

constexpr char kBridgePath[] = "/org/a11y/atspi/accessible";

// Qt 6.4's AT-SPI adaptor takes a second argument from every
// org.freedesktop.DBus.Properties call, and GetAll has none (QTBUG-107897):
// any client on the accessibility bus could crash the program. This stands in
// front of the adaptor and leaves what is not a well-formed Get or Set to
// QtDBus's own property handling, which answers it, as later Qt does.
class PropertiesGuard : public QDBusVirtualObject {
public:
    PropertiesGuard(QDBusVirtualObject *adaptor, QObject *parent)
        : QDBusVirtualObject(parent), adaptor(adaptor)
    {
    }

    QString introspect(const QString &path) const override
    {
        return adaptor ? adaptor->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (!adaptor)
            return false;
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
            !isGetOrSet(message))
            return false;
        return adaptor->handleMessage(message, connection);
    }

private:
    static bool isGetOrSet(const QDBusMessage &message)
    {
        return (message.member() == QLatin1String("Get") &&
                message.signature() == QLatin1String("ss")) ||
               (message.member() == QLatin1String("Set") &&
                message.signature() == QLatin1String("ssv"));
    }

    QPointer<QDBusVirtualObject> adaptor;
};

// Puts the guard in the adaptor's place once the bridge has registered it on
// its connection, which Qt names "a11y".
void guardBridge()
{
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    const QString path = QLatin1String(kBridgePath);
    auto *adaptor = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(path));
    if (!adaptor || dynamic_cast<PropertiesGuard *>(adaptor))
        return;
    bus.unregisterObject(path);
    bus.registerVirtualObject(path, new PropertiesGuard(adaptor, QCoreApplication::instance()),
                              QDBusConnection::SubPath);
}

// The bridge turns active and then registers its adaptor in the same call,
// so the guard goes in from the event loop, before any message is served.
class BridgeWatcher : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QMetaObject::invokeMethod(QCoreApplication::instance(), guardBridge,
                                      Qt::QueuedConnection);
    }
};

#endif

}  // namespace

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
#ifdef PICTOCLIP_ATSPI_GUARD
    static BridgeWatcher watcher;
    QAccessible::installActivationObserver(&watcher);
    if (QAccessible::isActive())
        watcher.accessibilityActiveChanged(true);
#endif
}

}  // namespace accessibility
