#include "ui/accessibility/accessibility_calls.h"

#include <QXmlStreamReader>

namespace accessibility_calls {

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

Verdict judgeCall(const QHash<QString, QString> &declared, const Call &call)
{
    const bool properties = call.interface == QLatin1String("org.freedesktop.DBus.Properties");
    if (!properties && !call.interface.startsWith(QLatin1String("org.a11y.atspi.")))
        return Verdict::Pass;
    if (properties) {
        if (call.member == QLatin1String("GetAll"))
            return Verdict::AskEachProperty;
        // The adaptor serves Get and Set of "Name" as a method "GetName", so
        // only a declared property may be named, or a method would run with
        // the wrong arguments.
        const bool getOrSet =
            (call.member == QLatin1String("Get") && call.signature == QLatin1String("ss")) ||
            (call.member == QLatin1String("Set") && call.signature == QLatin1String("ssv"));
        return getOrSet && declared.contains(call.arguments.at(0).toString() + u':' +
                                             call.arguments.at(1).toString())
                   ? Verdict::Pass
                   : Verdict::WrongArguments;
    }
    const auto member = declared.constFind(call.interface + u'.' + call.member);
    if (member != declared.cend())
        return call.signature == *member ? Verdict::Pass : Verdict::WrongArguments;
    // Undeclared, the adaptor still serves every interface's methods on any
    // object; of them only Accessible's GetInterfaces is safe, as it reads
    // no argument.
    return call.interface == QLatin1String("org.a11y.atspi.Accessible") && call.signature.isEmpty()
               ? Verdict::Pass
               : Verdict::WrongArguments;
}

}  // namespace accessibility_calls
