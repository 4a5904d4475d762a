#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace pictoclip {
struct SymbolTile;
}

namespace tile_widget {

// The face colour of the selected tile.
inline const QColor kSelectedFace(255, 0, 0);

}  // namespace tile_widget

// One palette tile: its face colour is its only state. To assistive
// technology it is a radio button, checked while its face is red, whose
// press action is a click.
class TileWidget : public QWidget {
    Q_OBJECT
public:
    // `points` is the glyph's size, already scaled for the screen.
    TileWidget(const pictoclip::SymbolTile &tile, int points, QWidget *parent);

    const pictoclip::SymbolTile &tile() const { return tile_; }
    QColor faceColor() const { return faceColor_; }
    void setFaceColor(const QColor &color);
    bool isSelected() const { return faceColor_ == tile_widget::kSelectedFace; }
    // What the tile draws: the caption in the tile's font where that font is
    // installed, otherwise the Unicode character its glyph stands for.
    QString shownText() const { return shownText_; }

signals:
    void clicked();
    // Its face has turned the selected colour.
    void picked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const pictoclip::SymbolTile &tile_;
    QColor faceColor_;
    QString shownText_;
    bool pressed_ = false;
};
