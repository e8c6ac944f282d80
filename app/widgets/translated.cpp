/*
 * Runs a text-setting function at once and again on each language change, through an event filter
 * owned by the widget. Server content is marked with a dynamic property on the widget.
 */
#include "widgets/translated.h"

#include <QEvent>

namespace {

constexpr const char* kServerContent = "drovanaServerContent";

// Lives as a child of the widget; LanguageChange reaches every widget, so it watches its parent.
class Retranslator : public QObject {
public:
    Retranslator(QWidget* widget, std::function<void()> apply) : QObject(widget), _apply(std::move(apply)) {
        widget->installEventFilter(this);
        // The first run happens inside retranslated(), so whatever the function captures must be
        // ready by then and stay valid while the widget lives.
        _apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::LanguageChange)
            _apply();
        // Never consumes the event, so the widget still handles it.
        return false;
    }

private:
    std::function<void()> _apply;
};

} // namespace

void retranslated(QWidget* widget, std::function<void()> apply) {
    new Retranslator(widget, std::move(apply));
}

void markServerContent(QWidget* widget) {
    widget->setProperty(kServerContent, true);
}

bool isServerContent(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(kServerContent).toBool())
            return true;
    return false;
}
