#include "ui/accessibility_guard.h"

#include <QAccessible>
#include <QCoreApplication>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define PICTOCLIP_ATSPI_GUARD 1
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QXmlStreamReader>
#endif

namespace accessibility_guard {

#ifdef PICTOCLIP_ATSPI_GUARD

namespace {

// The bridge's connection and the subtree it serves every object under.
const char kConnection[] = "a11y";
const char kObjects[] = "/org/a11y/atspi/accessible";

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

// Qt 6.4's adaptor reads the arguments it expects without counting them: a
// second one from every Properties call, which GetAll has not
// (QTBUG-107897), the first from a DoAction sent without one. This stands in
// front of it and hands it only calls whose arguments are those the object
// declares; the rest get an error.
class Guard : public QDBusVirtualObject {
public:
    Guard(QDBusVirtualObject *bridge, QObject *parent) : QDBusVirtualObject(parent), bridge(bridge)
    {
    }

    QString introspect(const QString &path) const override { return bridge->introspect(path); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (takesArguments(message))
            return bridge->handleMessage(message, connection);
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
            message.member() == QLatin1String("GetAll")) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                         QStringLiteral("Ask for each property with Get")));
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("Wrong arguments (%1) for %2")
                                                     .arg(message.signature(), message.member())));
        return true;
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
        const QString xml = bridge->introspect(message.path());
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

    QDBusVirtualObject *bridge;
    QHash<QString, QHash<QString, QString>> memberCache;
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
