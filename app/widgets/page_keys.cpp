/*
 * One event filter, owned by the page, sits on each scroll area found under the content and
 * redirects Left and Right presses before the scroller handles them.
 */
#include "widgets/page_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>

namespace {
class ArrowKeysToPage : public QObject {
public:
    explicit ArrowKeysToPage(QWidget* page) : QObject(page), _page(page) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && _page) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Right) {
                QCoreApplication::sendEvent(_page, event);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> _page;
};
} // namespace

void passArrowKeysToPage(QWidget* page, QWidget* content) {
    auto* filter = new ArrowKeysToPage(page);
    // Call this once the content is built: only scroll areas present now, at whatever depth, get
    // the filter.
    for (QScrollArea* scroller : content->findChildren<QScrollArea*>())
        scroller->installEventFilter(filter);
}
