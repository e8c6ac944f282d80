#pragma once
// The few icons the question views draw, painted from paths so that they stay sharp at any scale and
// take any colour: the back arrow, the replay arrows and the two picture states.
#include <QColor>
#include <QWidget>

class IconView : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        back,               // an arrow pointing back (mirrored right to left)
        replay,             // two arrows chasing each other round a circle
        pictureUnavailable, // a picture crossed out
        pictureBroken,      // a picture torn in two
    };

    IconView(Kind kind, QColor color, QWidget* parent = nullptr);
    Kind kind() const { return _kind; }
    // Square side in pixels.
    void setSide(int pixels);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind _kind;
    QColor _color;
};

// Draws `kind` into `box` (a square works best); used by IconView and by views that paint their own.
void paintIcon(QPainter& painter, const QRectF& box, IconView::Kind kind, const QColor& color,
               bool mirrored = false);
