// The floor of our toolkit: a Qt 6 Widgets window of PictoClip's size with
// three labels and two buttons, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.setFixedSize(248, 195);
    auto *a = new QLabel(QStringLiteral("Font"), &window);
    auto *b = new QLabel(QStringLiteral("size (pt)"), &window);
    auto *c = new QLabel(QStringLiteral("20"), &window);
    a->move(40, 157);
    b->move(40, 173);
    c->move(96, 163);
    auto *help = new QPushButton(QStringLiteral("?"), &window);
    help->setGeometry(4, 159, 25, 33);
    auto *copy = new QPushButton(QStringLiteral("Ctrl+C"), &window);
    copy->setGeometry(152, 159, 91, 33);
    window.show();
    return app.exec();
}
