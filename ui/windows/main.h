#pragma once

#include <QWidget>

#include <filesystem>

#include "settings/settings.h"
#include "ui/desktop/desktop.h"

class QLabel;
class Notice;
class Panel;
class PictureButton;
class Scaling;
class SizeEdit;
class TfmHelp;
class TileWidget;
class UpDown;

// The always-on-top main window: the palette, the size field with its
// spinner, the copy button and the About button.
class TfmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfmMain(pictoclip::SettingsFiles settingsFiles, QWidget *parent = nullptr);
    // Reads and writes the one file.
    explicit TfmMain(const std::filesystem::path &settingsFile, QWidget *parent = nullptr);

    // The About window, built on first use rather than at start-up: nothing
    // of it is seen or kept before its first showing, so it behaves as if
    // built hidden at start.
    TfmHelp &help();

signals:
    // The user's close went through: the settings are stored, the window goes.
    void closed();

public:
    void st1Click(TileWidget *tile);
    void DeSelectAllButtons();
    void btnCopyClick();
    void btnHelpClick();

    // The selected tile, or none; a tile of this window, so valid as long as it.
    TileWidget *selectedSymbol() const { return SelectedSymbol; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createTiles(const Scaling &scale);
    void createBottomBar(const Scaling &scale);
    // Tells assistive technology of the pick, which moves no focus.
    void tellPicked(const TileWidget *tile);
    void FormCreate();
    void FormClose();

    TileWidget *SelectedSymbol = nullptr;
    Notice *pickNotice = nullptr;  // made at the first pick

    Panel *Panel1 = nullptr;
    Panel *Panel2 = nullptr;
    PictureButton *btnHelp = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    SizeEdit *eFontSize = nullptr;
    UpDown *UpDownSize = nullptr;
    PictureButton *btnCopy = nullptr;

    pictoclip::SettingsFiles settingsFiles;
    // What the start read, which the close compares against where the file
    // could not be read.
    pictoclip::Settings loaded;
    bool closing = false;
    TfmHelp *helpWindow = nullptr;
    WindowPlace windowPlace{this};
};
