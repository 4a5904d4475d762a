#include "ui/windows/main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/layout.h"
#include "core/palette.h"
#include "core/snippet.h"
#include "settings/settings.h"
#include "settings/settings_error.h"
#include "ui/accessibility/notice.h"
#include "ui/desktop/desktop.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/label.h"
#include "ui/widgets/palette_color.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/picture_button.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/scaling.h"
#include "ui/widgets/size_edit.h"
#include "ui/widgets/tile_widget.h"
#include "ui/widgets/up_down.h"
#include "ui/windows/help.h"
#include "ui/windows/messages.h"

namespace layout = pictoclip::layout;

TfmMain::TfmMain(const std::filesystem::path &settingsFile, QWidget *parent)
    : TfmMain(pictoclip::SettingsFiles{settingsFile, settingsFile}, parent)
{
}

TfmMain::TfmMain(pictoclip::SettingsFiles settingsFiles, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      settingsFiles(std::move(settingsFiles))
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("PictoClip"));
    setWindowIcon(QIcon(QPixmap::fromImage(pictures::programIcon())));

    const Scaling scale(screen());
    setFont(scale.windowFont());
    setFixedSize(scale.size(layout::kMainWindow));

    Panel1 = new Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(scale.rect(layout::kPalettePanel));
    Panel2 = new Panel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(scale.rect(layout::kBottomPanel));

    createTiles(scale);
    createBottomBar(scale);
    FormCreate();
}

void TfmMain::createTiles(const Scaling &scale)
{
    for (const pictoclip::SymbolTile &tile : pictoclip::kPalette) {
        // Heights are cell heights in pixels at 120 pixels per inch.
        const int points = int(std::lround(tile.height * 72.0 / 120.0));
        auto *widget = new TileWidget(tile, scale.points(points), Panel1);
        widget->setGeometry(scale.rect(pictoclip::TileRect(tile)));
        widget->setAccessibleName(qt_text::fromUtf8(tile.symbolName));
        widget->setAccessibleDescription(
            tr("%1, letter %2")
                .arg(qt_text::fromUtf8(tile.fontFamily), qt_text::fromCaption(tile.caption)));
        connect(widget, &TileWidget::clicked, this,
                [this, widget] { messages::runGuarded(this, [&] { st1Click(widget); }); });
        connect(widget, &TileWidget::picked, this, [this, widget] { tellPicked(widget); });
    }
}

void TfmMain::tellPicked(const TileWidget *tile)
{
    if (!pickNotice)
        pickNotice = new Notice(this);
    pickNotice->tell(tr("%1 picked").arg(tile->accessibleName()));
}

void TfmMain::createBottomBar(const Scaling &scale)
{
    const QString serif = fonts::serifFamily();

    btnHelp = new PictureButton(pictures::helpButton(), 18, QString(), Panel2);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setGeometry(scale.rect(layout::kHelpButton));
    btnHelp->setAccessibleName(tr("About PictoClip"));

    // Both labels end before the size field.
    const int labelRoom = scale(layout::kSizeField.left) - scale(40);
    const QString font = QStringLiteral("Font"), size = QStringLiteral("size (pt)");
    Label1 = label::make(QStringLiteral("Label1"), font,
                         scale.fitLine(scale.font(serif, 10, true), font, labelRoom), Qt::white,
                         QPoint(scale(40), scale(2)), Panel2);
    Label2 = label::make(QStringLiteral("Label2"), size,
                         scale.fitLine(scale.font(serif, 9, true), size, labelRoom), Qt::white,
                         QPoint(scale(40), scale(18)), Panel2);

    eFontSize = new SizeEdit(Panel2);
    eFontSize->setObjectName(QStringLiteral("eFontSize"));
    eFontSize->setText(QStringLiteral("0"));
    eFontSize->setGeometry(scale.rect(layout::kSizeField));
    eFontSize->setAccessibleName(tr("Font size in points"));
    // Its own white face, so its own black text: a dark desktop's light text
    // would not read on it.
    palette_color::set(eFontSize, QPalette::Base, Qt::white);
    palette_color::set(eFontSize, QPalette::Text, Qt::black);

    UpDownSize = new UpDown(eFontSize, Panel2);
    UpDownSize->setObjectName(QStringLiteral("UpDownSize"));
    UpDownSize->setGeometry(scale.rect(layout::kSpinner));
    UpDownSize->setAccessibleName(tr("Font size spinner"));

    btnCopy = new PictureButton(pictures::copyButton(), 18, QStringLiteral("Ctrl+C"), Panel2);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setGeometry(scale.rect(layout::kCopyButton));
    btnCopy->setFont(scale.fitCaption(scale.font(serif, 12, true), btnCopy));
    palette_color::set(btnCopy, QPalette::ButtonText, Qt::red);
    // Holds the caption: a speech user says what is written on it.
    btnCopy->setAccessibleName(tr("Ctrl+C, copy the HTML code"));

    connect(btnCopy, &QPushButton::clicked, this,
            [this] { messages::runGuarded(this, [this] { btnCopyClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this,
            [this] { messages::runGuarded(this, [this] { btnHelpClick(); }); });

    setTabOrder(btnHelp, eFontSize);
    setTabOrder(eFontSize, btnCopy);
    eFontSize->setFocus(Qt::OtherFocusReason);
}

void TfmMain::FormCreate()
{
    loaded = pictoclip::LoadSettings(settingsFiles);
    windowPlace.moveFrame(QPoint(loaded.left, loaded.top));
    eFontSize->setText(QString::number(loaded.size));
    // The spinner gets what the field now holds, of which it keeps the low 16 bits.
    UpDownSize->setPosition(up_down::position(loaded.size));
}

void TfmMain::FormClose()
{
    const std::string sizeText = qt_text::toUtf8(eFontSize->text());
    try {
        // Where the window system keeps the place to itself, the stored one
        // stays: the save writes only what changed after an unread start.
        const QPoint place =
            desktop::windowPlaceKnown() ? windowPlace.frame() : QPoint(loaded.left, loaded.top);
        // While another copy of the program writes the file, the save waits
        // for it, and the window goes on painting.
        pictoclip::SaveSettings(settingsFiles, {place.x(), place.y(), sizeText}, loaded, [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const pictoclip::NotAnIntegerError &error) {
        // Quoted as the box can show it: a long text is cut short.
        throw std::runtime_error(
            qt_text::toUtf8(QStringLiteral("'%1' is not a valid integer value")
                                .arg(messages::quotedPart(qt_text::fromUtf8(error.text())))));
    } catch (const pictoclip::WriteRefusedError &error) {
        throw std::runtime_error(qt_text::toUtf8(
            QStringLiteral("Unable to write to %1").arg(qt_text::fromPath(error.path()))));
    }
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // Stays ignored unless the save completes, so a failure keeps the window open.
    event->ignore();
    // One that comes while the save waits is the close already under way.
    if (closing)
        return;
    const QScopedValueRollback<bool> once(closing, true);
    messages::runGuarded(this, [&] {
        FormClose();
        event->accept();
        emit closed();
    });
}

void TfmMain::st1Click(TileWidget *tile)
{
    // The tile's colour, not SelectedSymbol, tells whether it is selected.
    if (tile->isSelected())
        return;
    DeSelectAllButtons();
    tile->setFaceColor(tile_widget::kSelectedFace);
    SelectedSymbol = tile;
}

void TfmMain::DeSelectAllButtons()
{
    for (QObject *child : Panel1->children()) {
        if (auto *tile = qobject_cast<TileWidget *>(child))
            tile->setFaceColor(palette().color(QPalette::Button));
    }
}

void TfmMain::btnCopyClick()
{
    if (!SelectedSymbol) {
        messages::ShowMessage(this, QStringLiteral("Please, select a symbol to copy!"));
        return;
    }
    const std::string html =
        pictoclip::BuildSymbolHtml(SelectedSymbol->tile(), qt_text::toUtf8(eFontSize->text()));
    desktop::setClipboardText(qt_text::fromUtf8(html), this);
}

TfmHelp &TfmMain::help()
{
    if (!helpWindow)
        helpWindow = new TfmHelp(this);
    return *helpWindow;
}

void TfmMain::btnHelpClick()
{
    help().showModally();
}
