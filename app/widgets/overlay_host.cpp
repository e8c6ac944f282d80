#include "widgets/overlay_host.h"

#include <QApplication>
#include <QCoroSignal>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// Carries a closed dialog's result to the task waiting for it.
class DialogOutcome : public QObject {
    Q_OBJECT
signals:
    void arrived(const QVariant& result);
};

namespace {
QPointer<OverlayHost>& rootHost() {
    static QPointer<OverlayHost> host;
    return host;
}

// Dialogs never take more than this share of either side of the window.
constexpr int kMaxSharePercent = 90;

constexpr char kScrollBarStyle[] =
    "QScrollBar { background: transparent; margin: 2px; }"
    "QScrollBar:vertical { width: 10px; }"
    "QScrollBar:horizontal { height: 10px; }"
    "QScrollBar::handle { background: %1; border-radius: 3px; }"
    "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
    "QScrollBar::handle:vertical { min-height: 32px; }"
    "QScrollBar::handle:horizontal { min-width: 32px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }";

// The size a widget asks for, within its own minimum and maximum (fixed sizes included).
QSize preferredSize(const QWidget* w) {
    return w->sizeHint()
        .expandedTo(w->minimumSizeHint())
        .expandedTo(w->minimumSize())
        .boundedTo(w->maximumSize());
}

// The smallest size a widget can be laid out at: its explicit minimum where it has one, else its hint.
QSize smallestSize(const QWidget* w) {
    const QSize hint = w->minimumSizeHint();
    const QSize explicitMin = w->minimumSize();
    const QSize s(explicitMin.width() > 0 ? explicitMin.width() : qMax(0, hint.width()),
                  explicitMin.height() > 0 ? explicitMin.height() : qMax(0, hint.height()));
    return s.boundedTo(w->maximumSize());
}

int heightAt(const QWidget* w, int width, int preferredHeight) {
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    return h < 0 ? preferredHeight : qBound(w->minimumHeight(), h, w->maximumHeight());
}
} // namespace

// ---------------------------------------------------------------- DialogLayer

DialogLayer::DialogLayer(QWidget* surface, QWidget* content, bool barrierDismissible, QColor barrierColor)
    : QWidget(surface), _content(content), _scroller(new QScrollArea(this)), _dismissible(barrierDismissible),
      _barrier(barrierColor) {
    setObjectName(QStringLiteral("dialogBarrier"));
    //% "关闭"
    setAccessibleName(qtTrId("common_close"));
    setFocusPolicy(Qt::StrongFocus);
    // A frameless, see-through scroller: the content keeps its own look and only scrolls when the window
    // is too small for it. Its size is set in relayout(), not by the scroller.
    _scroller->setObjectName(QStringLiteral("dialogScroller"));
    _scroller->setFrameShape(QFrame::NoFrame);
    _scroller->setFocusPolicy(Qt::NoFocus);
    _scroller->setWidgetResizable(false);
    _scroller->setAutoFillBackground(false);
    _scroller->viewport()->setAutoFillBackground(false);
    // Slim light bars that read on the dimmed barrier beside the content. Styled one by one so that no
    // style sheet reaches the content through the scroller.
    for (QScrollBar* bar : {_scroller->verticalScrollBar(), _scroller->horizontalScrollBar()})
        bar->setStyleSheet(QString::fromLatin1(kScrollBarStyle)
                               .arg(theme::css(theme::withAlpha(theme::color::onBarrier, 190)),
                                    theme::css(theme::color::onBarrier)));
    const bool contentFillsBackground = content->autoFillBackground();
    _scroller->setWidget(content);
    content->setAutoFillBackground(contentFillsBackground); // setWidget() turns it on
    content->installEventFilter(this);
    _scroller->hide();
    setGeometry(surface->rect());
}

void DialogLayer::relayout() {
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    const QSize room(qMax(1, width() * kMaxSharePercent / 100), qMax(1, height() * kMaxSharePercent / 100));
    const QSize preferred = preferredSize(_content);
    const QSize smallest = smallestSize(_content);
    const int bar = _scroller->verticalScrollBar()->sizeHint().width();

    // As wide as it likes within the room, but never narrower than it can be laid out.
    int w = qMax(qMin(preferred.width(), room.width()), smallest.width());
    int h = heightAt(_content, w, preferred.height());
    if (h > room.height() && w + bar > room.width() && w > smallest.width()) {
        // A vertical scroll bar is coming: make room for it rather than scrolling sideways too.
        w = qMax(room.width() - bar, smallest.width());
        h = heightAt(_content, w, preferred.height());
    }
    h = qMax(h, smallest.height());
    _content->resize(w, h);

    bool scrollsDown = h > room.height();
    const bool scrollsAcross = w > room.width() - (scrollsDown ? bar : 0);
    scrollsDown = scrollsDown || (scrollsAcross && h > room.height() - bar);
    const QSize shown(qMin(_content->width() + (scrollsDown ? bar : 0), room.width()),
                      qMin(_content->height() + (scrollsAcross ? bar : 0), room.height()));
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(rect().center());
    _scroller->setGeometry(target);
}

bool DialogLayer::eventFilter(QObject* watched, QEvent* event) {
    // The content grew or shrank (rows loaded, an error line shown): fit it again once it has settled.
    if (watched == _content && event->type() == QEvent::LayoutRequest && !_relayoutPending) {
        _relayoutPending = true;
        QTimer::singleShot(0, this, [this] {
            _relayoutPending = false;
            relayout();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void DialogLayer::setProgress(qreal p) {
    _progress = p;
    update();
}

void DialogLayer::animateTo(qreal target, std::function<void()> done) {
    relayout();
    _snapshot = _scroller->grab();
    _scroller->hide();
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

QList<QWidget*> DialogLayer::tabControls() const {
    QList<QWidget*> controls;
    QWidget* w = _content;
    do {
        const bool inside = w == _content || (_content->isAncestorOf(w) && w->isVisibleTo(_content));
        if (inside && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && !w->focusProxy())
            controls << w;
        w = w->nextInFocusChain();
    } while (w && w != _content);
    return controls;
}

void DialogLayer::takeFocus() {
    if (!_scroller->isVisible()) { // scaling in or out: the barrier swallows the keys meanwhile
        setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* last = _content->focusWidget();
    if (last && (last == _content || _content->isAncestorOf(last)) && last->isVisible() &&
        last->isEnabled()) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QList<QWidget*> controls = tabControls();
    if (controls.isEmpty())
        setFocus(Qt::OtherFocusReason);
    else
        controls.first()->setFocus(Qt::TabFocusReason);
}

bool DialogLayer::focusNextPrevChild(bool next) {
    if (_closing) // the content is going away: let the window pick the next control as usual
        return QWidget::focusNextPrevChild(next);
    if (!_scroller->isVisible())
        return true;
    // Tab and Shift+Tab cycle through the dialog's own controls and never leave it.
    const QList<QWidget*> controls = tabControls();
    if (controls.isEmpty()) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Where the focus is now: a control, or a part of one (the edit field inside a combo box).
    const QWidget* focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < controls.size() && at < 0; ++i)
        if (controls[i] == focus || controls[i]->isAncestorOf(focus))
            at = i;
    const qsizetype n = controls.size();
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    controls[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DialogLayer::open() {
    // Whoever has the keyboard in this window now gets it back when the dialog closes (the window's
    // focus child when another window is active).
    QWidget* focus = QApplication::focusWidget();
    _returnFocus = focus && focus->window() == window() ? focus : window()->focusWidget();
    show();
    raise();
    setFocus(Qt::OtherFocusReason); // keys typed while it scales in must not reach the page
    animateTo(1.0, [this] {
        _scroller->show();
        if (!_closing && (QApplication::focusWidget() == this || !QApplication::focusWidget()))
            takeFocus(); // the first control, or the one the builder chose with setFocus()
        update();
    });
}

void DialogLayer::close(const QVariant& result, bool animated) {
    if (_closing)
        return;
    _closing = true;
    emit aboutToClose();
    auto finish = [this, result] {
        hide();
        emit closed(result);
        deleteLater();
    };
    if (animated && isVisible())
        animateTo(0.0, finish);
    else
        finish();
}

void DialogLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor barrier = _barrier;
    barrier.setAlphaF(_barrier.alphaF() * _progress);
    p.fillRect(rect(), barrier);
    if (!_snapshot.isNull() && _progress > 0) {
        const QRect target = _scroller->geometry();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(target.center());
        p.scale(_progress, _progress);
        p.translate(-target.width() / 2.0, -target.height() / 2.0);
        p.drawPixmap(QRect(QPoint(0, 0), target.size()), _snapshot);
    }
}

void DialogLayer::mousePressEvent(QMouseEvent* event) {
    if (_dismissible && !_scroller->geometry().contains(event->position().toPoint()))
        close(QVariant());
    event->accept();
}

void DialogLayer::keyPressEvent(QKeyEvent* event) {
    // Keys the content leaves alone end here, Escape included, wherever the focus is in the dialog.
    if (event->key() == Qt::Key_Escape && _dismissible) {
        close(QVariant());
        return;
    }
    event->accept(); // keys never reach the page under a modal dialog
}

// ---------------------------------------------------------------- OverlayHost

OverlayHost::OverlayHost(QWidget* surface) : QObject(surface), _surface(surface) {
    surface->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &OverlayHost::onFocusChanged);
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
        layoutOverlays();
    return QObject::eventFilter(watched, event);
}

void OverlayHost::layoutOverlays() {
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
    for (const auto& d : _dialogs)
        if (d)
            d->raise();
    // Messages go over the dialogs' barrier, where they stay readable.
    if (_snackBar)
        _snackBar->raise();
    if (_toast)
        _toast->raise();
}

DialogLayer* OverlayHost::topDialog() const {
    for (auto it = _dialogs.crbegin(); it != _dialogs.crend(); ++it)
        if (*it && !(*it)->isClosing())
            return it->data();
    return nullptr;
}

void OverlayHost::onFocusChanged(QWidget* old, QWidget* now) {
    DialogLayer* top = topDialog();
    if (!top || !now || !_surface || now->window() != _surface->window())
        return; // no dialog, or a popup window of its own (a combo box list)
    if (top->holds(now)) {
        if (top->_content->isAncestorOf(now))
            top->_scroller->ensureWidgetVisible(now, 16, 16);
        return;
    }
    // Something under the dialog took the focus (Tab out of the page, or code calling setFocus): the
    // keyboard belongs to the dialog on top, so it goes straight back.
    if (old && top->holds(old) && old->isVisible() && old->isEnabled())
        old->setFocus(Qt::OtherFocusReason);
    else
        top->takeFocus();
}

void OverlayHost::returnFocusFrom(DialogLayer* closing) {
    // A dialog opened over this one gives the focus back past it, to where this one would have.
    for (const auto& d : _dialogs)
        if (d && d != closing && closing->holds(d->_returnFocus))
            d->_returnFocus = closing->_returnFocus;
    QWidget* focus = QApplication::focusWidget();
    if (focus && !closing->holds(focus))
        return; // a lower dialog closing under the one that holds the focus
    QWidget* target = closing->_returnFocus;
    DialogLayer* top = topDialog();
    if (top && !top->holds(target))
        top->takeFocus();
    else if (target && target->isVisible() && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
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
    connect(layer, &DialogLayer::aboutToClose, this, [this, layer] { returnFocusFrom(layer); });
    layer->open();
    raiseOverlays();
    // The result is passed on to an object of this frame: the layer deletes itself right after closing,
    // and a wait on its own signal (delivered a turn later) would be lost with it when deferred deletions
    // run first.
    DialogOutcome outcome;
    connect(layer, &DialogLayer::closed, &outcome, &DialogOutcome::arrived);
    const QVariant result = co_await qCoro(&outcome, &DialogOutcome::arrived);
    co_return result;
}

void OverlayHost::closeAllDialogs() {
    // Topmost first, so that each hands the focus down to the one below and the last back to the page.
    const QList<QPointer<DialogLayer>> dialogs = _dialogs;
    for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it)
        if (*it)
            (*it)->close(QVariant(), false);
}

void OverlayHost::showSnackBar(const QString& text, int durationMs) {
    if (_snackBar)
        _snackBar->deleteLater();
    auto* bar = new QLabel(text, _surface);
    bar->setObjectName(QStringLiteral("snackBar"));
    bar->setWordWrap(true);
    bar->setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: %2; "
                                      "font-size: 14px; padding: 14px 16px; }")
                           .arg(theme::css(theme::color::snackBar), theme::css(theme::color::onSnackBar)));
    // It may cover the bottom of a dialog; clicks go through to it.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    _snackBar = bar;
    layoutOverlays();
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
    toast->setStyleSheet(QStringLiteral("QLabel#toast { background: %1; color: %2; "
                                        "font-size: 14px; padding: 8px 16px; border-radius: 8px; }")
                             .arg(theme::css(theme::color::toast), theme::css(theme::color::onToast)));
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    _toast = toast;
    layoutOverlays();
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

#include "overlay_host.moc"
