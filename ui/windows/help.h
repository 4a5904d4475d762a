#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>

#include "ui/desktop/desktop.h"

class QLabel;
class MemoEdit;
class Panel;
class PictureButton;

// The About window: created hidden once, shown modally over the main window,
// and hidden again on close, so what the user typed into it stays for the run.
class TfmHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfmHelp(QWidget *mainWindow);

    // First centred on the screen of the main window, later where it was
    // closed, with the focus where it was.
    void showModally();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    Panel *Panel1 = nullptr;
    MemoEdit *Memo1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    PictureButton *BitBtn1 = nullptr;

    bool shownBefore = false;
    QPoint lastPosition;  // its frame's, in device pixels
    QPointer<QWidget> lastFocus;
    WindowPlace windowPlace{this};
};
