/*
 * Loads one picture at a time and paints its present state: the picture, a ring while loading, or
 * a grey mark. setAddress() starts a detached load, or settles at once when the address is
 * unusable; both ways end in finish(), which stores the result and emits settled(). A counter ties
 * a load to the address that started it, so late answers are ignored.
 */
#include "traffic_signs/sign_picture.h"

#include "question_views/symbol_icons.h"
#include "services/image_loader.h"
#include "theme.h"
#include "utils/async.h"

#include <QPainter>
#include <QPointer>
#include <QUrl>

namespace {
// The address as the server gave it, when it is a web address; nothing else is fetched.
std::optional<QUrl> webAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

// The arguments are taken by value because the coroutine can outlive the call that starts it; the
// guarded pointer drops the result if the widget is gone by then.
QCoro::Task<void> fetch(QPointer<SignPicture> picture, QUrl url, std::function<void(LoadedImage)> done) {
    QCoro::Task<LoadedImage> loading = ImageLoader::shared().load(url);
    LoadedImage loaded = co_await std::move(loading);
    if (picture)
        done(std::move(loaded));
}
} // namespace

SignPicture::SignPicture(FailureMark failureMark, QWidget* parent)
    : QWidget(parent), _failureMark(failureMark) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SignPicture::setAddress(const QString& address) {
    _address = address;
    // With 1 for the first address and 2 for the next, an answer still carrying 1 fails the check
    // in the callback and is dropped.
    const int generation = ++_generation;
    _image = QImage();
    _scaled = QPixmap();
    const std::optional<QUrl> url = webAddress(address);
    if (!url) {
        // A blank address is not a failure: it keeps the traffic light even when the owner chose
        // the broken picture.
        finish(address.trimmed().isEmpty() ? State::empty : State::failed, QImage());
        return;
    }
    _state = State::loading;
    update();
    QPointer<SignPicture> self(this);
    runDetached(fetch(self, *url, [self, generation](LoadedImage loaded) {
        if (!self || generation != self->_generation)
            return; // another sign is shown by now
        const bool ok = loaded.outcome == LoadedImage::Outcome::loaded && !loaded.image.isNull();
        self->finish(ok ? State::loaded : State::failed, ok ? loaded.image : QImage());
    }));
}

void SignPicture::finish(State state, QImage image) {
    _state = state;
    _image = std::move(image);
    _scaled = QPixmap();
    update();
    emit settled();
}

void SignPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect());
    if (_state == State::loaded) {
        const qreal dpr = devicePixelRatioF();
        // In device pixels: a 200 × 100 picture in a 60 × 60 box at ratio 2 fits as 60 × 30, so
        // 120 × 60 is wanted. The cached pixmap is reused while its size matches.
        const QSize wanted = (QSizeF(_image.size()).scaled(box.size(), Qt::KeepAspectRatio) * dpr).toSize();
        if (_scaled.isNull() || _scaled.size() != wanted) {
            _scaled = QPixmap::fromImage(
                _image.scaled(wanted.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            _scaled.setDevicePixelRatio(dpr);
        }
        QRectF target(QPointF(0, 0), QSizeF(_scaled.size()) / dpr);
        target.moveCenter(box.center());
        p.drawPixmap(target.topLeft(), _scaled);
        return;
    }
    if (_state == State::loading) {
        const qreal side = qMin(box.width(), box.height()) * 0.3;
        QRectF ring(0, 0, side, side);
        ring.moveCenter(box.center());
        p.setPen(QPen(theme::color::picturePlaceholder, qMax<qreal>(1, side / 8)));
        p.drawEllipse(ring);
        return;
    }
    const qreal side = qMin(box.width(), box.height()) * 0.7;
    QRectF mark(0, 0, side, side);
    mark.moveCenter(box.center());
    const Symbol symbol = _state == State::failed && _failureMark == FailureMark::brokenPicture
                              ? Symbol::pictureBroken
                              : Symbol::trafficLight;
    paintSymbol(p, mark, symbol, theme::color::picturePlaceholderIcon);
}
