#pragma once

#include <QFrame>

// A black panel with a raised bevel one pixel wide.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
