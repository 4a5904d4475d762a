#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>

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

    Panel *Panel1;
    MemoEdit *Memo1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    QLabel *Label7;
    QLabel *Label8;
    QLabel *Label9;
    QLabel *Label10;
    PictureButton *BitBtn1;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    bool shownBefore = false;
    QPoint lastPosition;  // its frame's, in device pixels
    QPointer<QWidget> lastFocus;
};
