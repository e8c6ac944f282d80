#pragma once
// A question picture that opens enlarged on a click: the enlarged picture sits on a dark layer in a
// viewer that pans on drag and zooms on the wheel or a pinch; any tap closes it.
#include "question_views/question_image.h"

#include <QCoroTask>
#include <QWidget>

class ZoomableImage : public QWidget {
    Q_OBJECT
public:
    // The picture's box is `widthUnits` x `heightUnits` design units.
    ZoomableImage(const QString& path, double widthUnits, double heightUnits, QWidget* parent = nullptr);

    QString path() const { return _image->path(); }
    void setPath(const QString& path);
    QuestionImage* image() const { return _image; }
    // Sizes in design units follow the window and the page scale.
    void applyScale();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open();

    QuestionImage* _image;
    double _widthUnits;
    double _heightUnits;
    QSize _box;
    bool _pressed = false;
};

// Opens the picture of `path` enlarged over the window of `context`; completes when it has closed.
// A path that is blank after trimming opens nothing.
QCoro::Task<void> showImageZoom(QWidget* context, QString path);

// The viewer inside the enlarged layer: the picture at the viewer's size, moved by dragging and scaled
// by the wheel or a pinch about the pointer; a tap (press and release without dragging) closes it.
class ImageZoomView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 1.0;
    static constexpr double kMaxZoom = 4.0;

    explicit ImageZoomView(const QString& path, QWidget* parent = nullptr);
    QuestionImage* image() const { return _image; }
    double zoom() const { return _zoom; }
    QPointF pan() const { return _pan; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void zoomAt(double factor, QPointF at);
    void placeImage();

    QuestionImage* _image;
    double _zoom = 1.0;
    QPointF _pan; // offset of the picture's centre from the viewer's centre, in pixels
    QPointF _pressAt;
    QPointF _panAtPress;
    bool _pressed = false;
    bool _dragged = false;
};
