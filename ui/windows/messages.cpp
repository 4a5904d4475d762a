#include "ui/windows/messages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <exception>

#include "ui/desktop/desktop.h"
#include "ui/desktop/top_most.h"
#include "ui/widgets/qt_text.h"

namespace {

// A box that centres itself, its frame included, on its owner's screen once
// its size is known: QMessageBox settles its width as it is shown, from the
// text.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        const QWidget *owner = parentWidget();
        if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
            windowPlace.place(desktop::centredOn(this, owner, screen).client, Anchor::Client);
    }

private:
    WindowPlace windowPlace{this};
};

void showBox(QWidget *owner, QMessageBox::Icon icon, const QString &text)
{
    const TopMostSuspension suspension(owner);
    // Transient for its owner, not only for the program (on Windows, owned
    // by it): a window manager, or Windows, keeps such a box above it.
    CentredBox box(icon, messages::applicationTitle(), text, QMessageBox::Ok, owner);
    desktop::leaveWithoutIcon(&box);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setIcon(QIcon());  // some styles put a picture on OK
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

QString messages::applicationTitleFor(const QString &executableFileName)
{
    QString title = executableFileName.section(QLatin1Char('.'), 0, 0);
    if (title.size() > 1)
        title = title.left(1) + title.mid(1).toLower();
    return title;
}

QString messages::applicationTitle()
{
    return messages::applicationTitleFor(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString messages::withFinalPeriod(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString messages::quotedPart(const QString &text)
{
    int end = 0;  // in UTF-16 units, never inside a surrogate pair
    for (int characters = 0; end < text.size() && characters < kQuotedCharacters; ++characters)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    if (end == text.size())
        return text;
    return text.left(end) + QChar(0x2026);
}

void messages::ShowMessage(QWidget *owner, const QString &text)
{
    showBox(owner, QMessageBox::NoIcon, text);
}

void messages::runGuarded(QWidget *owner, const std::function<void()> &handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (const std::exception &e) {
        message = qt_text::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown failure");
    }
    showBox(owner, QMessageBox::Critical, messages::withFinalPeriod(message));
}
