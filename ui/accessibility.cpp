#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>

#ifdef PICTOCLIP_ATSPI_GUARD
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QXmlStreamReader>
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

// What an introspection document declares: every method's in-argument
// signature by "interface.method", and every property as "interface:name".
QHash<QString, QString> declaredMembers(const QString &xml)
{
    QHash<QString, QString> signatures;
    // The adaptor's document is a list of interfaces without a root element.
    QXmlStreamReader reader(QLatin1String("<node>") + xml + QLatin1String("</node>"));
    QString interface;
    QString method;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == QLatin1String("interface")) {
                interface = attributes.value(QLatin1String("name")).toString();
            } else if (reader.name() == QLatin1String("method")) {
                method = interface + u'.' + attributes.value(QLatin1String("name")).toString();
                signatures.insert(method, QString());
            } else if (reader.name() == QLatin1String("property")) {
                signatures.insert(
                    interface + u':' + attributes.value(QLatin1String("name")).toString(),
                    QString());
            } else if (reader.name() == QLatin1String("arg") && !method.isEmpty() &&
                       attributes.value(QLatin1String("direction")) != QLatin1String("out")) {
                signatures[method] += attributes.value(QLatin1String("type"));
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("method")) {
            method.clear();
        }
    }
    return signatures;
}

// Qt 6.4's AT-SPI adaptor reads the arguments it expects without counting
// them: it takes a second one from every org.freedesktop.DBus.Properties
// call, which GetAll has not (QTBUG-107897), and the first from a DoAction
// sent without one. Any client on the accessibility bus could crash the
// program. This stands in front of the adaptor and passes it only calls whose
// arguments are those it declares, and answers the rest with an error; as in
// later Qt, QtDBus's own property handling answers GetAll.
class BridgeGuard : public QDBusVirtualObject {
public:
    BridgeGuard(QDBusVirtualObject *adaptor, QObject *parent)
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
        if (takesArguments(message))
            return adaptor->handleMessage(message, connection);
        // QtDBus answers what is left of Properties, GetAll included.
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties"))
            return false;
        return connection.send(message.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("Wrong arguments (%1) for %2")
                                         .arg(message.signature(), message.member())));
    }

private:
    bool takesArguments(const QDBusMessage &message)
    {
        const QString interface = message.interface();
        const QString member = message.member();
        const bool properties = interface == QLatin1String("org.freedesktop.DBus.Properties");
        if (!properties && !interface.startsWith(QLatin1String("org.a11y.atspi.")))
            return true;
        // Few objects differ in their interfaces, so few documents are parsed.
        const QString xml = adaptor->introspect(message.path());
        auto known = memberCache.constFind(xml);
        if (known == memberCache.cend())
            known = memberCache.insert(xml, declaredMembers(xml));
        if (properties) {
            // The adaptor serves Get and Set of "Name" as a method "GetName", so
            // only a declared property may be named, or a method would run
            // with the wrong arguments.
            const bool getOrSet =
                (member == QLatin1String("Get") && message.signature() == QLatin1String("ss")) ||
                (member == QLatin1String("Set") && message.signature() == QLatin1String("ssv"));
            const QList<QVariant> arguments = message.arguments();
            return getOrSet &&
                   known->contains(arguments.at(0).toString() + u':' + arguments.at(1).toString());
        }
        const auto declared = known->constFind(interface + u'.' + member);
        if (declared != known->cend())
            return message.signature() == *declared;
        // Undeclared, the adaptor still serves every interface's methods on
        // any object; of them only Accessible's GetInterfaces is safe, as it
        // reads no argument.
        return interface == QLatin1String("org.a11y.atspi.Accessible") &&
               message.signature().isEmpty();
    }

    QPointer<QDBusVirtualObject> adaptor;
    QHash<QString, QHash<QString, QString>> memberCache;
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
    if (!adaptor || dynamic_cast<BridgeGuard *>(adaptor))
        return;
    bus.unregisterObject(path);
    bus.registerVirtualObject(path, new BridgeGuard(adaptor, QCoreApplication::instance()),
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
