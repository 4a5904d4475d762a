#include "ui/accessibility/accessible_roles.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>

#include <algorithm>
#include <cstdint>

#include "ui/accessibility/accessible_text.h"
#include "ui/accessibility/notice.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/size_edit.h"
#include "ui/widgets/tile_widget.h"
#include "ui/widgets/up_down.h"

namespace {

// What a screen reader sees of a tile: a radio button, so that its user can
// hear which symbol is picked and pick one.
class TileAccessible : public QAccessibleWidget {
public:
    explicit TileAccessible(TileWidget *tile) : QAccessibleWidget(tile, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = tile()->isSelected();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            emit tile()->clicked();
    }

private:
    TileWidget *tile() const { return static_cast<TileWidget *>(widget()); }
};

// The size field as a spin button: its text as any field's, its value the
// spinner's, so that a screen reader speaks each step. Offsets outside the
// text are clamped: Qt's own line edit would pad a text to an insertion
// offset, however large.
class SizeEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface,
                           public QAccessibleValueInterface {
public:
    explicit SizeEditAccessible(SizeEdit *field) : QAccessibleWidget(field, QAccessible::SpinBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
            case QAccessible::TextInterface:
                return static_cast<QAccessibleTextInterface *>(this);
            case QAccessible::EditableTextInterface:
                return static_cast<QAccessibleEditableTextInterface *>(this);
            case QAccessible::ValueInterface:
                return static_cast<QAccessibleValueInterface *>(this);
            default:
                return QAccessibleWidget::interface_cast(type);
        }
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? field()->text() : QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && field()->hasSelectedText()) {
            *start = field()->selectionStart();
            *end = field()->selectionEnd();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            field()->setSelection(clamped(start), clamped(end) - clamped(start));
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(clamped(position)); }
    QString text(int start, int end) const override
    {
        return field()->text().mid(clamped(start), std::max(0, clamped(end) - clamped(start)));
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *start,
                             int *end) const override
    {
        return piece(offset, boundary, accessible_text::Place::Before, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *start,
                            int *end) const override
    {
        return piece(offset, boundary, accessible_text::Place::After, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start,
                         int *end) const override
    {
        return piece(offset, boundary, accessible_text::Place::At, start, end);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int offset) const override { return field()->characterRect(offset); }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        field()->setCursorPosition(clamped(end));
        field()->setCursorPosition(clamped(start));
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return QString();
    }

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        const int from = clamped(start);
        field()->setText(field()->text().replace(from, std::max(0, clamped(end) - from), text));
    }

    QVariant currentValue() const override
    {
        const UpDown *spinner = UpDown::boundTo(field());
        return spinner ? QVariant(int(spinner->position())) : QVariant();
    }
    void setCurrentValue(const QVariant &value) override
    {
        if (UpDown *spinner = UpDown::boundTo(field()))
            spinner->setPosition(std::int16_t(
                std::clamp(value.toInt(), int(UpDown::kMinimum), int(UpDown::kMaximum))));
    }
    QVariant maximumValue() const override { return UpDown::kMaximum; }
    QVariant minimumValue() const override { return UpDown::kMinimum; }
    QVariant minimumStepSize() const override { return 1; }

private:
    SizeEdit *field() const { return static_cast<SizeEdit *>(widget()); }
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    QString piece(int offset, QAccessible::TextBoundaryType boundary, accessible_text::Place place,
                  int *start, int *end) const
    {
        const QString all = field()->text();
        if (offset == -2)
            offset = cursorPosition();
        if (boundary == QAccessible::NoBoundary) {
            const bool whole =
                place == accessible_text::Place::At && offset >= -1 && offset <= int(all.size());
            *start = whole ? 0 : -1;
            *end = whole ? int(all.size()) : -1;
            return whole ? all : QString();
        }
        const accessible_text::Unit unit =
            boundary == QAccessible::CharBoundary        ? accessible_text::Unit::Character
            : boundary == QAccessible::WordBoundary      ? accessible_text::Unit::WordStart
            : boundary == QAccessible::SentenceBoundary  ? accessible_text::Unit::SentenceStart
            : boundary == QAccessible::ParagraphBoundary ? accessible_text::Unit::Paragraph
                                                         : accessible_text::Unit::LineStart;
        const accessible_text::Range range = accessible_text::find(all, {}, offset, unit, place);
        *start = range.start;
        *end = range.end;
        return all.mid(range.start, range.end - range.start);
    }
};

class NoticeAccessible : public QAccessibleObject {
public:
    explicit NoticeAccessible(Notice *notice) : QAccessibleObject(notice) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? static_cast<Notice *>(object())->text() : QString();
    }
    QAccessible::State state() const override { return {}; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// The roles a screen reader tells the windows apart by: a top-level
// window of our own is a frame (Qt's default for a plain widget is a
// filler), a panel a panel (not, as for any QFrame, a frame, which a
// screen reader would take for the window). Qt asks with the name of each
// class of the object in turn, its own first: our classes are known by
// type at the first ask, a plain window only once the ask reaches QWidget
// (a window of a class Qt knows, such as a dialog, keeps Qt's role).
QAccessibleInterface *accessibleRole(const QString &className, QObject *object)
{
    if (auto *notice = qobject_cast<Notice *>(object))
        return new NoticeAccessible(notice);
    if (auto *tile = qobject_cast<TileWidget *>(object))
        return new TileAccessible(tile);
    if (auto *edit = qobject_cast<SizeEdit *>(object))
        return new SizeEditAccessible(edit);
    if (auto *panel = qobject_cast<Panel *>(object))
        return new QAccessibleWidget(panel, QAccessible::Pane);
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->isWindow() && className == QLatin1String("QWidget"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

}  // namespace

void accessible_roles::install()
{
    static const bool installed = (QAccessible::installFactory(accessibleRole), true);
    Q_UNUSED(installed);
}
