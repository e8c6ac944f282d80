/*
 * Shows a picture that is fetched asynchronously, or an icon on a plain box while there is none. A
 * new path goes through startLoading, which raises the generation, returns to the placeholder and
 * starts the load coroutine. The coroutine checks the path, waits for the shared loader and passes
 * the outcome to setState, which changes state and image together. paintEvent draws what setState
 * stored.
 */
#include "question_views/question_image.h"

#include "question_views/view_icons.h"
#include "services/image_loader.h"
#include "services/media_url.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/logger_util.h"

#include <QPainter>
#include <QPointer>

QuestionImage::QuestionImage(const QString& path, QWidget* parent) : QWidget(parent), _path(path) {
    setObjectName(QStringLiteral("questionImage"));
    startLoading();
}

QuestionImage::~QuestionImage() = default;

void QuestionImage::setPath(const QString& path) {
    if (path == _path)
        return;
    debugPrint(QStringLiteral("MyFileImage path changed: ") + _path + QStringLiteral(" => ") + path);
    _path = path;
    startLoading();
}

void QuestionImage::startLoading() {
    debugPrint(QStringLiteral("MyFileImage loading path => ") + _path);
    // A load still running for the previous path finds a newer generation and drops its result.
    ++_generation;
    setState(State::placeholder);
    runDetached(load(_path, _generation));
}

QCoro::Task<void> QuestionImage::load(QString path, quint64 generation) {
    const std::optional<QUrl> url = safeMediaUrl(path);
    if (!url) {
        if (!path.trimmed().isEmpty())
            debugPrint(QStringLiteral("MyFileImage error: refused path ") + path);
        // A blank path counts as having no picture and keeps the placeholder; a path that is not
        // blank but was refused shows as broken.
        setState(path.trimmed().isEmpty() ? State::placeholder : State::broken);
        co_return;
    }
    QPointer<QuestionImage> self(this);
    QCoro::Task<LoadedImage> loading = ImageLoader::shared().load(*url);
    const LoadedImage loaded = co_await std::move(loading);
    // The widget may be destroyed during the wait, so self is tested before the member _generation
    // is read. If setPath ran meanwhile, this load holds, say, 1 against a current 2 and must not
    // touch the newer state.
    if (!self || generation != _generation)
        co_return;
    switch (loaded.outcome) {
    case LoadedImage::Outcome::loaded:
        setState(State::loaded, loaded.image);
        break;
    case LoadedImage::Outcome::missing:
        debugPrint(QStringLiteral("MyFileImage file not exists: ") + path);
        setState(State::placeholder);
        break;
    case LoadedImage::Outcome::failed:
        debugPrint(QStringLiteral("MyFileImage error loading: ") + loaded.error);
        setState(State::broken);
        break;
    }
}

// Leaving out the image clears the previous picture. The signal comes last, so a slot already
// reads the new state and image, and setting the same state again repaints without emitting.
void QuestionImage::setState(State state, const QImage& image) {
    _image = image;
    const bool changed = state != _state;
    _state = state;
    update();
    if (changed)
        emit stateChanged(state);
}

void QuestionImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (_state == State::loaded && !_image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Small pictures are enlarged as well: 400 by 200 in a 200 by 200 widget becomes 200 by
        // 100, centred with empty strips above and below.
        const QSize fitted = _image.size().scaled(size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(rect().center());
        p.drawImage(target, _image);
        return;
    }
    p.fillRect(rect(), theme::color::picturePlaceholder);
    const qreal side = qMin(width(), height()) * 0.4;
    QRectF icon(0, 0, side, side);
    icon.moveCenter(QRectF(rect()).center());
    paintIcon(p, icon,
              _state == State::broken ? IconView::Kind::pictureBroken : IconView::Kind::pictureUnavailable,
              theme::color::picturePlaceholderIcon);
}
