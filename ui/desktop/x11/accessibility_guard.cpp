#include "ui/desktop/desktop.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <optional>

#include "ui/accessibility/accessibility_calls.h"
#include "ui/accessibility/accessible_text.h"

namespace desktop {

namespace {

// The bridge's connection and the subtree it serves every object under.
const char kConnection[] = "a11y";
const char kObjects[] = "/org/a11y/atspi/accessible";

// The accessible object a path of the bridge's names, or none.
QAccessibleInterface *accessibleAt(const QString &path)
{
    if (path == QLatin1String(kObjects) + QLatin1String("/root"))
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    if (!path.startsWith(QLatin1String(kObjects) + u'/'))
        return nullptr;
    bool ok = false;
    const QAccessible::Id id = path.mid(qsizetype(sizeof kObjects)).toUInt(&ok);
    QAccessibleInterface *object = ok ? QAccessible::accessibleInterface(id) : nullptr;
    // One whose widget is being destroyed is left to the bridge.
    return object && object->isValid() ? object : nullptr;
}

// Where each shown line of a wrapping text field begins; none for a field
// whose lines begin after its line breaks only.
QList<int> shownLineStarts(QObject *object)
{
    QList<int> starts;
    const auto *edit = qobject_cast<const QTextEdit *>(object);
    if (!edit)
        return starts;
    // Lays out what has not been laid out yet, as in a field never shown.
    edit->document()->documentLayout()->documentSize();
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        starts.append(block.position());
        const QTextLayout *layout = block.layout();
        for (int line = 1; layout && line < layout->lineCount(); ++line)
            starts.append(block.position() + layout->lineAt(line).textStart());
    }
    return starts;
}

// The boundary kinds of GetText{Before,At,After}Offset, then the
// granularities of GetStringAtOffset, by their numbers on the bus.
std::optional<accessible_text::Unit> boundaryUnit(uint boundary)
{
    using accessible_text::Unit;
    static const Unit units[] = {Unit::Character,     Unit::WordStart,   Unit::WordEnd,
                                 Unit::SentenceStart, Unit::SentenceEnd, Unit::LineStart,
                                 Unit::LineEnd};
    return boundary < std::size(units) ? std::optional(units[boundary]) : std::nullopt;
}

std::optional<accessible_text::Unit> granularityUnit(uint granularity)
{
    using accessible_text::Unit;
    static const Unit units[] = {Unit::Character, Unit::WordStart, Unit::SentenceStart,
                                 Unit::LineStart, Unit::Paragraph};
    return granularity < std::size(units) ? std::optional(units[granularity]) : std::nullopt;
}

// `rect` in the coordinates a client asks for: the screen's (0), the
// window's (1) or the parent's (2).
QRect inCoordinates(QRect rect, QAccessibleInterface *object, uint coordinates)
{
    QAccessibleInterface *origin = nullptr;
    if (coordinates == 1) {
        origin = object;
        while (origin && !(origin->object() && origin->object()->isWidgetType() &&
                           static_cast<QWidget *>(origin->object())->isWindow()))
            origin = origin->parent();
    } else if (coordinates == 2) {
        origin = object->parent();
    }
    return origin ? rect.translated(-origin->rect().topLeft()) : rect;
}

// Answers the text calls whose offsets Qt's own answers loop on, run far
// past the text with, or read as other boundaries than those asked for: a
// word or line at the end of the text, where a screen reader's caret
// mostly is, hangs Qt 6.4 and 6.8 alike. Every offset gets the toolkit's
// answer here; false leaves the call to the bridge.
bool answerTextCall(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.interface() != QLatin1String("org.a11y.atspi.Text"))
        return false;
    const QString member = message.member();
    const QString signature = message.signature();
    const QList<QVariant> arguments = message.arguments();
    QAccessibleInterface *object = accessibleAt(message.path());
    QAccessibleTextInterface *field = object ? object->textInterface() : nullptr;
    if (!field)
        return false;
    const QString text = field->text(0, field->characterCount());
    const int length = int(text.size());
    auto clamped = [length](int offset) { return std::clamp(offset, 0, length); };
    auto reply = [&](const QList<QVariant> &values) {
        connection.send(message.createReply(values));
        return true;
    };

    std::optional<accessible_text::Unit> unit;
    auto place = accessible_text::Place::At;
    if (signature == QLatin1String("iu")) {
        const uint kind = arguments.at(1).toUInt();
        if (member == QLatin1String("GetStringAtOffset")) {
            unit = granularityUnit(kind);
        } else if (member == QLatin1String("GetTextBeforeOffset")) {
            unit = boundaryUnit(kind);
            place = accessible_text::Place::Before;
        } else if (member == QLatin1String("GetTextAtOffset")) {
            unit = boundaryUnit(kind);
        } else if (member == QLatin1String("GetTextAfterOffset")) {
            unit = boundaryUnit(kind);
            place = accessible_text::Place::After;
        } else {
            return false;
        }
        if (!unit) {
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("No text boundary %1").arg(kind)));
            return true;
        }
        const accessible_text::Range range = accessible_text::find(
            text, shownLineStarts(object->object()), arguments.at(0).toInt(), *unit, place);
        return reply({text.mid(range.start, range.end - range.start), range.start, range.end});
    }
    if (member == QLatin1String("GetText") && signature == QLatin1String("ii")) {
        // An end of -1 is the text's end.
        const int start = clamped(arguments.at(0).toInt());
        const int end = arguments.at(1).toInt() == -1 ? length : clamped(arguments.at(1).toInt());
        return reply({text.mid(start, std::max(0, end - start))});
    }
    if (member == QLatin1String("GetCharacterAtOffset") && signature == QLatin1String("i")) {
        const int offset = arguments.at(0).toInt();
        int character = 0;
        if (offset >= 0 && offset < length) {
            const QChar first = text.at(offset);
            character = first.isHighSurrogate() && offset + 1 < length &&
                                text.at(offset + 1).isLowSurrogate()
                            ? int(QChar::surrogateToUcs4(first, text.at(offset + 1)))
                            : first.unicode();
        }
        return reply({character});
    }
    if (member == QLatin1String("GetRangeExtents") && signature == QLatin1String("iiu")) {
        const int start = clamped(arguments.at(0).toInt());
        const int end = arguments.at(1).toInt() == -1 ? length : clamped(arguments.at(1).toInt());
        if (end <= start)
            return reply({-1, -1, 0, 0});
        // Within a shown line the first and the last character bound all.
        QList<int> lines = shownLineStarts(object->object());
        if (lines.isEmpty()) {
            lines.append(0);
            for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
                lines.append(int(at + 1));
        }
        lines.append(length);
        QRect extents;
        for (qsizetype line = 0; line + 1 < lines.size(); ++line) {
            const int from = std::max(start, lines.at(line));
            const int to = std::min(end, lines.at(line + 1));
            if (from < to)
                extents |= field->characterRect(from) | field->characterRect(to - 1);
        }
        extents = inCoordinates(extents, object, arguments.at(2).toUInt());
        return reply({extents.x(), extents.y(), extents.width(), extents.height()});
    }
    return false;
}

// Qt's adaptor reads the arguments it expects without counting them: a
// second one from every Properties call, which GetAll has not, the first
// from a DoAction sent without one. This stands in front of it and hands it
// only calls whose arguments are those the object declares; the rest get an
// error. Qt 6.4.2 and 6.8.2 die of the same calls, so it is the same guard
// for both.
class Guard : public QDBusVirtualObject {
public:
    Guard(QDBusVirtualObject *bridge, QObject *parent) : QDBusVirtualObject(parent), bridge(bridge)
    {
    }

    QString introspect(const QString &path) const override { return bridge->introspect(path); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (answerTextCall(message, connection))
            return true;
        // Few objects differ in their interfaces, so few documents are parsed.
        const QString xml = bridge->introspect(message.path());
        auto declared = memberCache.constFind(xml);
        if (declared == memberCache.cend())
            declared = memberCache.insert(xml, accessibility_calls::declaredMembers(xml));
        switch (accessibility_calls::judgeCall(
            *declared,
            {message.interface(), message.member(), message.signature(), message.arguments()})) {
            case accessibility_calls::Verdict::Pass:
                return bridge->handleMessage(message, connection);
            case accessibility_calls::Verdict::AskEachProperty:
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                    QStringLiteral("Ask for each property with Get")));
                return true;
            case accessibility_calls::Verdict::WrongArguments:
                break;
        }
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("Wrong arguments (%1) for %2")
                                                     .arg(message.signature(), message.member())));
        return true;
    }

private:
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

void installAccessibilityGuard()
{
    static Watch watch;
    QAccessible::installActivationObserver(&watch);
    guardBridge();
}

}  // namespace desktop
