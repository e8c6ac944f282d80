#include "widgets/overlay_host.h"

#include <QApplication>
#include <QCoroSignal>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
QPointer<OverlayHost>& rootHost() {
    static QPointer<OverlayHost> host;
    return host;
}
} // namespace

// ---------------------------------------------------------------- DialogLayer

DialogLayer::DialogLayer(QWidget* surface, QWidget* content, bool barrierDismissible, QColor barrierColor)
    : QWidget(surface), _content(content), _dismissible(barrierDismissible), _barrier(barrierColor) {
    setObjectName(QStringLiteral("dialogBarrier"));
    setAccessibleName(QStringLiteral("关闭"));
    setFocusPolicy(Qt::StrongFocus);
    content->setParent(this);
    content->hide();
    setGeometry(surface->rect());
}

void DialogLayer::relayout() {
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    QSize size = _content->sizeHint().expandedTo(_content->minimumSizeHint());
    if (_content->minimumWidth() > 0 && _content->minimumWidth() == _content->maximumWidth())
        size.setWidth(_content->minimumWidth());
    size = size.boundedTo(rect().size() - QSize(32, 32));
    if (_content->hasHeightForWidth())
        size.setHeight(qMin(_content->heightForWidth(size.width()), height() - 32));
    QRect target(QPoint(0, 0), size);
    target.moveCenter(rect().center());
    _content->setGeometry(target);
}

void DialogLayer::setProgress(qreal p) {
    _progress = p;
    update();
}

void DialogLayer::_animateTo(qreal target, std::function<void()> done) {
    relayout();
    _snapshot = _content->grab();
    _content->hide();
    auto* anim = new QPropertyAnimation(this, "progress", this);
    anim->setDuration(kTransitionMs);
    anim->setStartValue(_progress);
    anim->setEndValue(target);
    anim->setEasingCurve(QEasingCurve::InOutCubic);
    connect(anim, &QPropertyAnimation::finished, this, [this, done = std::move(done)] {
        _snapshot = QPixmap();
        done();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void DialogLayer::open() {
    show();
    raise();
    _animateTo(1.0, [this] {
        _content->show();
        _content->setFocus();
        if (QWidget* first = _content->nextInFocusChain(); first && _content->isAncestorOf(first))
            first->setFocus(Qt::TabFocusReason);
        update();
    });
}

void DialogLayer::close(const QVariant& result, bool animated) {
    if (_closing)
        return;
    _closing = true;
    auto finish = [this, result] {
        hide();
        emit closed(result);
        deleteLater();
    };
    if (animated && isVisible())
        _animateTo(0.0, finish);
    else
        finish();
}

void DialogLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor barrier = _barrier;
    barrier.setAlphaF(_barrier.alphaF() * _progress);
    p.fillRect(rect(), barrier);
    if (!_snapshot.isNull() && _progress > 0) {
        const QRect target = _content->geometry();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(target.center());
        p.scale(_progress, _progress);
        p.translate(-target.width() / 2.0, -target.height() / 2.0);
        p.drawPixmap(QRect(QPoint(0, 0), target.size()), _snapshot);
    }
}

void DialogLayer::mousePressEvent(QMouseEvent* event) {
    if (_dismissible && !_content->geometry().contains(event->position().toPoint()))
        close(QVariant());
    event->accept();
}

void DialogLayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _dismissible) {
        close(QVariant());
        return;
    }
    event->accept(); // keys never reach the page under a modal dialog
}

// ---------------------------------------------------------------- OverlayHost

OverlayHost::OverlayHost(QWidget* surface) : QObject(surface), _surface(surface) {
    surface->installEventFilter(this);
}

OverlayHost::~OverlayHost() = default;

OverlayHost* OverlayHost::of(QWidget* context) {
    for (QWidget* w = context; w; w = w->parentWidget())
        if (auto* host = w->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    return rootHost().data();
}

OverlayHost* OverlayHost::root() {
    return rootHost().data();
}
void OverlayHost::setRoot(OverlayHost* host) {
    rootHost() = host;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _surface && event->type() == QEvent::Resize)
        _layout();
    return QObject::eventFilter(watched, event);
}

void OverlayHost::_layout() {
    for (const auto& d : _dialogs)
        if (d)
            d->relayout();
    if (_snackBar) {
        const int h = _snackBar->sizeHint().height();
        _snackBar->setGeometry(0, _surface->height() - h, _surface->width(), h);
    }
    if (_toast) {
        _toast->adjustSize();
        const QSize s = _toast->size();
        _toast->move((_surface->width() - s.width()) / 2, _surface->height() * 85 / 100 - s.height());
    }
}

void OverlayHost::raiseOverlays() {
    if (_snackBar)
        _snackBar->raise();
    if (_toast)
        _toast->raise();
    for (const auto& d : _dialogs)
        if (d)
            d->raise();
}

QList<DialogLayer*> OverlayHost::dialogs() const {
    QList<DialogLayer*> out;
    for (const auto& d : _dialogs)
        if (d && !d->isClosing())
            out << d.data();
    return out;
}

QCoro::Task<QVariant> OverlayHost::showDialog(QWidget* content, bool barrierDismissible,
                                              QColor barrierColor) {
    auto* layer = new DialogLayer(_surface, content, barrierDismissible, barrierColor);
    _dialogs.append(layer);
    connect(layer, &QObject::destroyed, this, [this] { _dialogs.removeAll(nullptr); });
    raiseOverlays();
    layer->open();
    QPointer<DialogLayer> guard(layer);
    const QVariant result = co_await qCoro(layer, &DialogLayer::closed);
    co_return result;
}

void OverlayHost::closeAllDialogs() {
    for (const auto& d : _dialogs)
        if (d)
            d->close(QVariant(), false);
}

void OverlayHost::showSnackBar(const QString& text, int durationMs) {
    if (_snackBar)
        _snackBar->deleteLater();
    auto* bar = new QLabel(text, _surface);
    bar->setObjectName(QStringLiteral("snackBar"));
    bar->setWordWrap(true);
    bar->setStyleSheet(QStringLiteral("QLabel#snackBar { background: #313033; color: #F4EFF4; "
                                      "font-size: 14px; padding: 14px 16px; }"));
    _snackBar = bar;
    _layout();
    bar->show();
    raiseOverlays();
    QPointer<QWidget> guard(bar);
    QTimer::singleShot(durationMs, bar, [this, guard] {
        if (guard && _snackBar == guard)
            guard->deleteLater();
    });
}

QString OverlayHost::currentSnackBarText() const {
    auto* label = qobject_cast<QLabel*>(_snackBar.data());
    return label ? label->text() : QString();
}

void OverlayHost::showToast(const QString& text, int durationMs) {
    if (_toast)
        _toast->deleteLater();
    auto* toast = new QLabel(text, _surface);
    toast->setObjectName(QStringLiteral("toast"));
    toast->setStyleSheet(QStringLiteral("QLabel#toast { background: rgba(0,0,0,180); color: white; "
                                        "font-size: 14px; padding: 8px 16px; border-radius: 8px; }"));
    _toast = toast;
    _layout();
    toast->show();
    raiseOverlays();
    QPointer<QLabel> guard(toast);
    QTimer::singleShot(durationMs, toast, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

QString OverlayHost::currentToastText() const {
    return _toast ? _toast->text() : QString();
}

// ---------------------------------------------------------------- free functions

QCoro::Task<QVariant> showCustomDialog(QWidget* context, std::function<QWidget*()> builder,
                                       bool barrierDismissible, QColor barrierColor) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host)
        co_return QVariant();
    co_return co_await host->showDialog(builder(), barrierDismissible, barrierColor);
}

bool closeDialog(QWidget* inside, const QVariant& result) {
    for (QWidget* w = inside; w; w = w->parentWidget())
        if (auto* layer = qobject_cast<DialogLayer*>(w)) {
            layer->close(result);
            return true;
        }
    return false;
}

void showSnackBar(QWidget* context, const QString& text, int durationMs) {
    if (OverlayHost* host = OverlayHost::of(context))
        host->showSnackBar(text, durationMs);
}

void showToast(QWidget* context, const QString& text, int durationMs) {
    if (OverlayHost* host = OverlayHost::of(context))
        host->showToast(text, durationMs);
}
