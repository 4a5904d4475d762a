/*
 * Custom widgets, together with what they report to assistive technology. installAccessibleRoles()
 * registers one factory, which picks an accessible object by class name; those objects keep no
 * state of their own and read the widget on each call. A tile's checked state follows from its
 * face colour, and setFaceColor() reports a change of it and speaks a new pick through the
 * window's Notice. The size field reports the position of the UpDown bound to it, and that spinner
 * writes its position back into the field. The factory has to be installed before a client first
 * asks about a widget.
 */
#include "ui/widgets.h"

#include <qdrawutil.h>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QBitmap>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>
#include <limits>

#include "core/palette.h"
#include "ui/accessible_text.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"

// The palette is changed in a copy and set back, since a widget hands out its own as const.
// Children that set no colour for the role inherit the new one.
void setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette pal = widget->palette();
    pal.setColor(role, color);
    widget->setPalette(pal);
}

QLabel *makeLabel(const QString &name, const QString &text, const QFont &font, const QColor &color,
                  const QPoint &at, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered as
    // such.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setPaletteColor(label, QPalette::WindowText, color);
    label->move(at);
    // Comes last because the size follows from the text and the font.
    label->adjustSize();
    return label;
}

Panel::Panel(QWidget *parent) : QFrame(parent)
{
    installAccessibleRoles();
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void Panel::paintEvent(QPaintEvent *event)
{
    // Filled here rather than through the palette's Window role, which the
    // panel's children would inherit.
    QPainter(this).fillRect(rect(), Qt::black);
    // Drawn after the fill, which covers the whole widget and would hide the bevel. The temporary
    // painter is gone by the end of its statement, so the base class can open its own.
    QFrame::paintEvent(event);
}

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
        // Derived from the face colour at each call, so there is no second flag to keep in step.
        state.checked = tile()->isSelected();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        // Sends the same signal as a mouse click. The tile doesn't change its own colour on a
        // click; that is up to whoever handles the signal.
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

    // With several bases each interface lies at its own address in the object, so the pointer must
    // be cast to the exact interface before it becomes a void pointer.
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
        // The text as typed, which can differ from currentValue(): with the spinner at 12 and a 7
        // just typed, this gives "7" and currentValue() gives 12.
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
    // A line edit has one selection, so adding one replaces it.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        // QLineEdit takes a start and a length: in a text of three characters, 1 to 9 becomes
        // start 1, length 2.
        if (index == 0)
            field()->setSelection(clamped(start), clamped(end) - clamped(start));
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(clamped(position)); }
    QString text(int start, int end) const override
    {
        // A reversed range is cut to length 0, because mid() reads a length of -1 as the rest of
        // the text.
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
        // Moving the caret is what scrolls a line edit. The start comes second so that it is in
        // view even when the range is wider than the field; the caret stays there.
        field()->setCursorPosition(clamped(end));
        field()->setCursorPosition(clamped(start));
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return QString();
    }

    // Deleting and inserting are both replacements: one puts in an empty text, the other replaces
    // an empty range.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        const int from = clamped(start);
        // Replacing 1 to 2 of "120" by "5" gives "150". setText() also drops the selection and the
        // undo history and moves the caret to the end. The spinner's position stays as it was.
        field()->setText(field()->text().replace(from, std::max(0, clamped(end) - from), text));
    }

    QVariant currentValue() const override
    {
        const UpDown *spinner = UpDown::boundTo(field());
        // An invalid QVariant tells the client that there is no value when no spinner is bound to
        // the field.
        return spinner ? QVariant(int(spinner->position())) : QVariant();
    }
    void setCurrentValue(const QVariant &value) override
    {
        // Clamped before it is narrowed to 16 bits: 65537 becomes 100, where narrowing first would
        // have wrapped it to 1. A value that can't be read as a number counts as 0.
        if (UpDown *spinner = UpDown::boundTo(field()))
            spinner->setPosition(std::int16_t(
                std::clamp(value.toInt(), int(UpDown::kMinimum), int(UpDown::kMaximum))));
    }
    QVariant maximumValue() const override { return UpDown::kMaximum; }
    QVariant minimumValue() const override { return UpDown::kMinimum; }
    QVariant minimumStepSize() const override { return 1; }

private:
    SizeEdit *field() const { return static_cast<SizeEdit *>(widget()); }
    // The text's length itself is allowed, being the offset after the last character.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    // Shared by the three text-by-offset methods, which differ in `place`: the unit before, at or
    // after the offset.
    QString piece(int offset, QAccessible::TextBoundaryType boundary, accessible_text::Place place,
                  int *start, int *end) const
    {
        const QString all = field()->text();
        // An offset of -2 stands for the caret.
        if (offset == -2)
            offset = cursorPosition();
        // Without a boundary the whole text is a single piece, so nothing lies before or after it:
        // those get -1, -1 and an empty string.
        if (boundary == QAccessible::NoBoundary) {
            const bool whole =
                place == accessible_text::Place::At && offset >= -1 && offset <= int(all.size());
            *start = whole ? 0 : -1;
            *end = whole ? int(all.size()) : -1;
            return whole ? all : QString();
        }
        // Boundaries not named here, the line boundary among them, are treated as lines.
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

// A Notice is no widget, so QAccessibleWidget can't serve it and role, name, parent and children
// are all answered here. The name is the latest text told.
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
        // The notice's QObject parent is its window, which places it under that window for a
        // client.
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// The roles a screen reader tells the windows apart by: a top-level
// window of our own is a frame (Qt's default for a plain widget is a
// filler), a panel a panel (not, as for any QFrame, a frame, which a
// screen reader would take for the window).
QAccessibleInterface *accessibleRole(const QString &className, QObject *object)
{
    // Tested first because a Notice is no widget and the next check would turn it away.
    if (object && className == QLatin1String("Notice"))
        return new NoticeAccessible(static_cast<Notice *>(object));
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("TileWidget"))
        return new TileAccessible(static_cast<TileWidget *>(widget));
    if (className == QLatin1String("SizeEdit"))
        return new SizeEditAccessible(static_cast<SizeEdit *>(widget));
    if (className == QLatin1String("Panel"))
        return new QAccessibleWidget(widget, QAccessible::Pane);
    // Qt tries an object's own class name first and then those of its base classes, so a window of
    // a subclass that no factory claimed arrives here too.
    if (className == QLatin1String("QWidget") && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

void installAccessibleRoles()
{
    // The initialiser of a local static runs once, so constructors may call this freely. The comma
    // expression only gives the variable a value.
    static const bool installed = (QAccessible::installFactory(accessibleRole), true);
    Q_UNUSED(installed);
}

// `tile` is kept by reference and must outlive the widget. The face starts in the palette's button
// colour, which counts as unselected unless it equals kSelectedFace.
TileWidget::TileWidget(const pictoclip::SymbolTile &tile, int points, QWidget *parent)
    : QWidget(parent), tile_(tile), faceColor_(palette().color(QPalette::Button))
{
    installAccessibleRoles();
    setObjectName(qt_text::fromUtf8(tile.controlName));
    setFocusPolicy(Qt::NoFocus);
    // Qt then doesn't clear the background first, so paintEvent() has to cover every pixel, as its
    // bevel, border and filled face do.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QString family = qt_text::fromUtf8(tile.fontFamily);
    const QString caption = qt_text::fromCaption(tile.caption);
    QFont glyphFont;
    // The caption's first character decides for the whole caption, so there must be at least one
    // once the family is installed.
    if (fonts::isInstalled(family) && fonts::hasGlyph(family, caption.at(0).unicode())) {
        glyphFont.setFamily(family);
        shownText_ = caption;
    } else {
        // Never the substituted family, nor a symbol font without this
        // glyph: one would draw a plain letter, the other nothing.
        glyphFont.setFamilies(fonts::symbolFallbackFamilies());
        // The length is given because the symbol is a single code point with no terminator after
        // it.
        shownText_ = QString::fromUcs4(&tile.symbol, 1);
    }
    glyphFont.setPointSize(points);
    setFont(glyphFont);
}

// The window owns the notice, and setFaceColor() finds it again among the window's direct
// children.
Notice::Notice(QWidget *window) : QObject(window)
{
    installAccessibleRoles();
}

void Notice::tell(const QString &text)
{
    // Stored before the events go out, since a client may ask for the name in answer to them.
    text_ = text;
    // Named anew, or a client would keep the name it has cached, and shown
    // anew, so that each is spoken.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void TileWidget::setFaceColor(const QColor &color)
{
    // Setting the same colour again neither repaints nor announces anything.
    if (color == faceColor_)
        return;
    // Taken before the assignment, as isSelected() is computed from faceColor_.
    const bool wasSelected = isSelected();
    faceColor_ = color;
    update();
    if (wasSelected != isSelected()) {
        QAccessible::State changed;
        // In this event the state marks which flags changed, not their new values, so checked is
        // set for a deselection as well.
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
        if (isSelected()) {
            // The tiles of a window share one notice, made at the first pick. Looking at direct
            // children only keeps a notice of a window nested under this one from being used.
            auto *notice = window()->findChild<Notice *>(QString(), Qt::FindDirectChildrenOnly);
            if (!notice)
                notice = new Notice(window());
            // The constructor sets no accessible name, so the tile must be given one for the
            // message to name it.
            notice->tell(tr("%1 picked").arg(accessibleName()));
        }
    }
}

void TileWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    // A soft bevel (its shaded side in Mid rather than Dark) around a sunken
    // border, then the face.
    QPalette soft = pal;
    soft.setColor(QPalette::Dark, pal.color(QPalette::Mid));
    qDrawShadePanel(&p, rect(), soft, false, 1);
    const QBrush face(faceColor_);
    qDrawShadePanel(&p, rect().adjusted(1, 1, -1, -1), pal, true, 1, &face);
    p.setPen(pal.color(QPalette::WindowText));
    p.setFont(font());
    // Inset by the two one-pixel rings: a tile of 20 by 20 leaves 16 by 16 for the glyph.
    p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               shownText_);
}

void TileWidget::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, so that letting go of
    // the left one is no click. The second press of a double click arrives here too, so each of
    // two quick clicks counts.
    pressed_ = event->button() == Qt::LeftButton;
}

void TileWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so
    // dragging off the tile before letting go cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Cleared before the signal goes out, so a handler finds the tile at rest.
    pressed_ = false;
    if (click)
        emit clicked();
}

SizeEdit::SizeEdit(QWidget *parent) : QLineEdit(parent)
{
    // No length limit; QLineEdit stops at 32767 characters by default.
    setMaxLength(std::numeric_limits<int>::max());
}

QRect SizeEdit::characterRect(int offset) const
{
    const QString shown = displayText();
    // The offset just past the last character is a valid caret position but has no character, so
    // it gives an empty rectangle too.
    if (offset < 0 || offset >= shown.size())
        return QRect();
    // Measured from the caret, which is where Qt has scrolled the text to.
    const QFontMetrics metrics(font());
    const QRect caret = cursorRect();
    const int from = cursorPosition();
    // With the caret at 2, character 4 starts to its right by the width of characters 2 and 3, and
    // character 0 to its left by the width of 0 and 1.
    const int x = caret.center().x() +
                  (offset >= from ? metrics.horizontalAdvance(shown.mid(from, offset - from))
                                  : -metrics.horizontalAdvance(shown.mid(offset, from - offset)));
    const QRect shownAt(x, caret.top(), metrics.horizontalAdvance(shown.at(offset)),
                        caret.height());
    return QRect(mapToGlobal(shownAt.topLeft()), shownAt.size());
}

void SizeEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // After a mouse click the caret stays where the user put it.
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
}

// Neither the spinner nor its buttons take the focus, so it stays in the field while the arrows
// are clicked. A held button steps again after 400 ms and then every 60 ms, as each repeat emits
// clicked().
UpDown::UpDown(QLineEdit *buddy, QWidget *parent)
    : QWidget(parent), buddy_(buddy), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton *b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(60);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAccessibleName(tr("Larger"));
    down_->setAccessibleName(tr("Smaller"));
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    buddy_->installEventFilter(this);
}

// Keeps the low 16 bits as a signed number: 32768 becomes -32768, and -1 stays -1.
std::int16_t spinnerPosition(std::int32_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

void UpDown::setPosition(std::int16_t position)
{
    position_ = std::int16_t(std::clamp<int>(position, kMinimum, kMaximum));
    writeBuddy();
}

void UpDown::step(int delta)
{
    // As a native up-down control does, a plain number typed into the field
    // is where the step starts.
    static const QRegularExpression plainDecimal(QStringLiteral("^-?[0-9]{1,9}$"));
    // With the position at 12, a step up from "7" gives 8 and from "abc" gives 13. At most nine
    // digits are accepted, which fits an int.
    int from = position_;
    if (plainDecimal.match(buddy_->text()).hasMatch())
        from = buddy_->text().toInt();
    // A typed -30 counts as 0, so a step up gives 1 rather than staying at 0.
    from = std::clamp(from, kMinimum, kMaximum);
    position_ = std::int16_t(std::clamp(from + delta, kMinimum, kMaximum));
    writeBuddy();
}

UpDown *UpDown::boundTo(const QLineEdit *field)
{
    if (!field->parentWidget())
        return nullptr;
    // Nothing registers the pair, so the spinner has to be somewhere below the field's own parent
    // to be found.
    for (UpDown *spinner : field->parentWidget()->findChildren<UpDown *>())
        if (spinner->buddy_ == field)
            return spinner;
    return nullptr;
}

void UpDown::writeBuddy()
{
    const QString text = QString::number(position_);
    // A text that already agrees is left alone, as setText() would move the caret and drop the
    // selection and undo history. "007" differs from "7" and is rewritten.
    if (buddy_->text() != text)
        buddy_->setText(text);
    // The field's value is the position: a screen reader speaks it.
    QAccessibleValueChangeEvent changed(buddy_, int(position_));
    QAccessible::updateAccessibility(&changed);
}

bool UpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Modifiers aren't looked at, so Shift+Up steps too. Returning true keeps the key from the
        // field.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            step(key->key() == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent *)
{
    // The halves needn't be equal: the lower button gets what is left, so no row stays uncovered.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

PictureButton::PictureButton(const QImage &image, int frameWidth, const QString &text,
                             QWidget *parent)
    : QPushButton(text, parent)
{
    // Takes the leftmost frame: with a frame width of 18, columns 0 to 17.
    QPixmap frame = QPixmap::fromImage(image.copy(0, 0, frameWidth, image.height()));
    // The bitmap's bottom-left pixel names its transparent colour.
    frame.setMask(frame.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
    setIcon(QIcon(frame));
    // Set to the frame's own size, or the style's default icon size would apply.
    setIconSize(frame.size());
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // Return and keypad Enter click as Space does, in any window: Qt does so
    // only for a dialog's buttons.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries the keypad modifier, so that one is disregarded. With Ctrl, Shift or
    // Alt the key goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A held key clicks once; its repeats are swallowed by the accept below, so they don't
        // reach the window.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

MemoEdit::MemoEdit(QWidget *parent) : QTextEdit(parent)
{
    // Otherwise Tab would put a tab character into the text.
    setTabChangesFocus(true);
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    // An ignored key goes on to the parent, and a dialog closes on Escape; accepting it here ends
    // its way.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
