#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace pictoclip::test {

// What a modal box showed before the test closed it.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    bool mainWindowOnTop = true;  // the main window's on-top flag while it was open
    QRect frame;                  // where the box stood, frame included
    QRect screen;                 // the screen it stood on
};

// Waiting for a modal window; dropping it stops the wait, so an answer that
// was never needed cannot catch a later test's box.
using PendingAnswer = std::unique_ptr<QTimer>;

// Waits for the next modal window and hands it to `act`, which should close
// it, while the caller's own call blocks in that window's loop. Should `act`
// leave it open (a failed assertion returns early), it is closed here, so
// that the caller's call returns and the test fails instead of hanging.
[[nodiscard]] inline PendingAnswer whenModalOpens(std::function<void(QWidget *)> act)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        t->stop();
        const QPointer<QWidget> opened(modal);
        act(modal);
        if (opened && opened->isVisible())
            opened->close();
    });
    timer->start();
    return timer;
}

// Reads the next message box and closes it with `key`.
[[nodiscard]] inline PendingAnswer answerNextBox(SeenBox *seen, QWidget *mainWindow = nullptr,
                                                 int key = Qt::Key_Return)
{
    return whenModalOpens([seen, mainWindow, key](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen->seen = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->format = box->textFormat();
            seen->frame = box->frameGeometry();
            if (box->screen())
                seen->screen = box->screen()->geometry();
            if (mainWindow && mainWindow->windowHandle())
                seen->mainWindowOnTop =
                    mainWindow->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        }
        QTest::keyClick(modal, Qt::Key(key));
    });
}

}  // namespace pictoclip::test
