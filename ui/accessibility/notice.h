#pragma once

#include <QObject>
#include <QString>

class QWidget;

// What a window tells assistive technology of a change that moves no
// focus, such as a picked tile: a notification, which a screen reader
// speaks wherever its focus is.
class Notice : public QObject {
    Q_OBJECT
public:
    explicit Notice(QWidget *window);

    QString text() const { return text_; }
    void tell(const QString &text);

private:
    QString text_;
};
