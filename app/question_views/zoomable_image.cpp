/*
 * Shows a question picture inside a page and opens a larger, movable copy of it over the window. A
 * click or a confirming key leads through open() to showImageZoom, which sizes a viewer from the
 * window and waits for its dialog to close. In the viewer, the input handlers only change a zoom
 * factor and a pan offset, and placeImage turns these two into the geometry of the child that
 * draws the picture. Changes of either must therefore end in placeImage, which also limits the
 * pan.
 */
#include "question_views/zoomable_image.h"

#include "theme.h"
#include "utils/async.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <cmath>

namespace {
// The enlarged picture's viewer: most of the window, a margin of the dimmed page around it.
constexpr double kZoomWidthShare = 0.88; // within the dialog layer's 90%, so it never scrolls
constexpr double kZoomHeightShare = 0.88;
} // namespace

// ---------------------------------------------------------------- ZoomableImage

ZoomableImage::ZoomableImage(const QString& path, double widthUnits, double heightUnits, QWidget* parent)
    : QWidget(parent), _image(new QuestionImage(path, this)), _widthUnits(widthUnits),
      _heightUnits(heightUnits) {
    setObjectName(QStringLiteral("zoomableImage"));
    setCursor(Qt::PointingHandCursor);
    // Lets the Tab key reach the picture as well as a click; without focus keyPressEvent would not
    // be called.
    setFocusPolicy(Qt::StrongFocus);
    //% "题目图片"
    setAccessibleName(qtTrId("practice_picture"));
    //% "按回车放大"
    setAccessibleDescription(qtTrId("practice_picture_enlarge"));
    // The child covers the whole widget and would otherwise be the first to get the presses meant
    // for this class.
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyScale();
}

void ZoomableImage::setPath(const QString& path) {
    _image->setPath(path);
}

void ZoomableImage::applyScale() {
    // As large as the design asks, smaller where the owner has less room; the picture fits either way.
    _box = QSize(theme::scaled(_widthUnits), theme::scaled(_heightUnits));
    setMaximumSize(_box);
    // Tells the surrounding layout that sizeHint has changed, as it returns the box just computed.
    updateGeometry();
}

QSize ZoomableImage::sizeHint() const {
    return _box;
}

QSize ZoomableImage::minimumSizeHint() const {
    return {1, 1};
}

void ZoomableImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _image->setGeometry(rect());
}

void ZoomableImage::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ZoomableImage::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that got the press even when the pointer has left it, so
    // sliding off before letting go cancels the click.
    const bool click = _pressed && rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    if (click)
        open();
}

void ZoomableImage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZoomableImage::open() {
    runDetached(showImageZoom(this, path()));
}

QCoro::Task<void> showImageZoom(QWidget* context, QString path) {
    if (path.trimmed().isEmpty())
        co_return;
    OverlayHost* host = OverlayHost::of(context);
    const QSize window = host && host->surface() ? host->surface()->size() : QSize(1280, 720);
    // A window of 1280 x 720 gives a viewer of 1126 x 633. The lower limit of 1 keeps the size
    // valid for a tiny window.
    const QSize viewer(qMax(1, int(window.width() * kZoomWidthShare)),
                       qMax(1, int(window.height() * kZoomHeightShare)));
    // A named builder: a temporary with a destructor inside a co_await expression is not safe with GCC.
    const std::function<QWidget*()> builder = [path, viewer] {
        auto* view = new ImageZoomView(path);
        view->setFixedSize(viewer);
        return view;
    };
    co_await showCustomDialog(context, builder, true, theme::color::pictureZoomBarrier);
}

// ---------------------------------------------------------------- ImageZoomView

ImageZoomView::ImageZoomView(const QString& path, QWidget* parent)
    : QWidget(parent), _image(new QuestionImage(path, this)) {
    setObjectName(QStringLiteral("imageZoomView"));
    //% "放大的题目图片"
    setAccessibleName(qtTrId("practice_picture_enlarged"));
    _image->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
}

void ImageZoomView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pan limits depend on the viewer's size, so the pan is limited anew while the zoom stays.
    placeImage();
}

void ImageZoomView::placeImage() {
    // The pan may reach half the scaled size on each axis. A viewer 1000 wide at zoom 2 allows
    // 1000 either way, where the child's edge meets the viewer's centre.
    const QSizeF size = QSizeF(this->size()) * _zoom;
    // The picture never leaves the viewer: its centre stays inside it.
    const double maxX = size.width() / 2;
    const double maxY = size.height() / 2;
    _pan.setX(qBound(-maxX, _pan.x(), maxX));
    _pan.setY(qBound(-maxY, _pan.y(), maxY));
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(QRectF(rect()).center() + _pan);
    _image->setGeometry(target.toAlignedRect());
}

// The ratio of the limited zoom to the old one is used, not the raw factor, so the pan stays right
// at the limits. Example: centre x 400, pan 0, pointer at 500, zoom 1 to 2. The distance of 100
// becomes 200, the pan becomes -100, and the point is again at 400 - 100 + 200 = 500. The old zoom
// is needed for this, so it is overwritten last.
void ImageZoomView::zoomAt(double factor, QPointF at) {
    const double zoom = qBound(kMinZoom, _zoom * factor, kMaxZoom);
    if (qFuzzyCompare(zoom, _zoom))
        return;
    // Keep the point under the pointer where it is.
    const QPointF centre = QRectF(rect()).center();
    const QPointF fromCentre = at - centre - _pan;
    _pan += fromCentre - fromCentre * (zoom / _zoom);
    _zoom = zoom;
    placeImage();
}

void ImageZoomView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    _pressed = true;
    _dragged = false;
    _pressAt = event->position();
    _panAtPress = _pan;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ImageZoomView::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed)
        return;
    const QPointF moved = event->position() - _pressAt;
    // A slight tremble of the hand still counts as a tap. Once the drag has begun the threshold no
    // longer applies, so the picture can be moved back to where it started.
    if (!_dragged && moved.manhattanLength() < QApplication::startDragDistance())
        return;
    _dragged = true;
    // Counted from the pan at the press rather than from the last move, so limiting in placeImage
    // adds up no error during a drag.
    _pan = _panAtPress + moved;
    placeImage();
    event->accept();
}

void ImageZoomView::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = _pressed && !_dragged;
    _pressed = false;
    setCursor(Qt::OpenHandCursor);
    event->accept();
    if (tap)
        closeDialog(this);
}

void ImageZoomView::wheelEvent(QWheelEvent* event) {
    // One usual wheel notch is 120 and scales by 1.2; half a notch scales by the square root of
    // that, and a notch back undoes a notch forward.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAt(std::pow(1.2, steps), event->position());
    event->accept();
}

bool ImageZoomView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The value is the change since the last event: 0.1 means a factor of 1.1.
            zoomAt(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // scaleFactor is relative to the previous pinch event, which suits zoomAt, as that
            // multiplies the current zoom. The centre point is in screen coordinates and has to be
            // mapped.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAt(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}
