#include "ui/windows/help.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTextOption>

#include "core/layout.h"
#include "ui/desktop/desktop.h"
#include "ui/desktop/top_most.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/label.h"
#include "ui/widgets/memo_edit.h"
#include "ui/widgets/palette_color.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/picture_button.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/scaling.h"
#include "ui/windows/credits.h"
#include "ui/windows/messages.h"

namespace layout = pictoclip::layout;

namespace {

const char *const kMemoText =
    "This very simple program was developed to \n"
    "use in Internet chats, conferences, etc.\n"
    "\n"
    "This program generates HTML code of the \n"
    "selected symbol (like \"<font...>...</font>\") \n"
    "and copy it into the clipboard.\n"
    "\n"
    "NOTE: All symbols are from standart \n"
    "Windows fonts, not from Internet servers.\n"
    "\n"
    "Just select a symbol, change the font \n"
    "size(if necessary), click \"Ctrl+C\" button \n"
    "and after then execute paste (Ctrl+V) \n"
    "operation in your HTML-based message or \n"
    "document.\n"
    "Good luck!\n";

}  // namespace

TfmHelp::TfmHelp(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fmHelp"));
    setWindowTitle(QStringLiteral("About PictoClip"));
    setModal(true);
    desktop::leaveWithoutIcon(this);

    const Scaling scale(mainWindow ? mainWindow->screen() : screen());
    setFont(scale.windowFont());
    setFixedSize(scale.size(layout::kAboutWindow));
    palette_color::set(this, QPalette::Window, Qt::black);
    setAutoFillBackground(true);

    Memo1 = new MemoEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(scale.rect(layout::kAboutNotes));
    Memo1->setAcceptRichText(false);
    Memo1->setAccessibleName(tr("Usage notes"));
    palette_color::set(Memo1, QPalette::Base, Qt::black);
    palette_color::set(Memo1, QPalette::Text, Qt::white);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->document()->setDefaultTextOption(centred);
    Memo1->setPlainText(QString::fromLatin1(kMemoText));
    Memo1->setFont(scale.fitText(scale.font(fonts::serifFamily(), 10), Memo1));

    Panel1 = new Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(scale.rect(layout::kAboutPanel));

    // The wider half of the name, within the panel's bevel.
    const QFont title = scale.fitLine(scale.font(fonts::serifFamily(), 20), QStringLiteral("PICTO"),
                                      scale(layout::kAboutPanel.width) - scale(10) - 1);
    const QFont &text = scale.windowFont();
    const QColor aqua(0, 255, 255);
    auto at = [&scale](int left, int top) { return QPoint(scale(left), scale(top)); };
    Label1 = label::make("Label1", QStringLiteral("PICTO"), title, Qt::red, at(10, 8), Panel1);
    Label4 = label::make("Label4", QStringLiteral("Clip"), title, Qt::red, at(10, 40), Panel1);
    Label10 =
        label::make("Label10", QStringLiteral("Version 1.0"), text, Qt::white, at(16, 80), Panel1);
    Label5 =
        label::make("Label5", QStringLiteral("Developed by"), text, Qt::white, at(16, 136), Panel1);
    Label6 = label::make("Label6", qt_text::fromUtf8(credits::kName), text, Qt::white, at(16, 152),
                         Panel1);
    Label8 = label::make("Label8", qt_text::fromUtf8(credits::kWebAddress), text, aqua, at(6, 192),
                         Panel1);
    Label9 =
        label::make("Label9", qt_text::fromUtf8(credits::kEmail), text, aqua, at(6, 216), Panel1);
    Label2 = label::make("Label2", qt_text::fromUtf8(credits::kCountry), text, Qt::white,
                         at(16, 256), Panel1);
    Label3 = label::make("Label3", qt_text::fromUtf8(credits::kCity), text, Qt::white, at(16, 272),
                         Panel1);
    Label7 = label::make("Label7", qt_text::fromUtf8(credits::kReleaseDate), text, Qt::white,
                         at(16, 288), Panel1);

    BitBtn1 = new PictureButton(pictures::closeButton(), 18, QString(), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(scale.rect(layout::kAboutCloseButton));
    BitBtn1->setAccessibleName(tr("Close"));
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { messages::runGuarded(this, [this] { BitBtn1Click(); }); });

    setTabOrder(BitBtn1, Memo1);
}

void TfmHelp::showModally()
{
    const TopMostSuspension suspension(this);
    if (!shownBefore) {
        // The whole screen, not its work area, and the window as the user
        // sees it, its frame included.
        const QWidget *main = parentWidget();
        windowPlace.place(desktop::centredOn(this, main, main ? main->screen() : screen()).frame,
                          Anchor::Frame);
        BitBtn1->setFocus(Qt::OtherFocusReason);
        shownBefore = true;
    } else {
        windowPlace.place(lastPosition, Anchor::Frame);
        if (lastFocus)
            lastFocus->setFocus(Qt::OtherFocusReason);
    }
    exec();
}

void TfmHelp::BitBtn1Click()
{
    reject();
}

void TfmHelp::keyPressEvent(QKeyEvent *event)
{
    // Escape is the cancel button's key, and only without Shift, Ctrl or Alt.
    if (event->key() == Qt::Key_Escape) {
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            BitBtn1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmHelp::done(int result)
{
    lastPosition = windowPlace.frame();
    lastFocus = focusWidget();
    QDialog::done(result);
}
