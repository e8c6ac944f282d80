// The peer of the start-up benchmark: one window, one label of Chinese text, exit after the first
// frame has been painted.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {
class Window : public QLabel {
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent* e) override {
        const bool handled = QLabel::event(e);
        if (e->type() == QEvent::Paint && !_done) {
            _done = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return handled;
    }

private:
    bool _done = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window(QStringLiteral("汀禾学车 驾考题库系统"));
    window.setAlignment(Qt::AlignCenter);
    window.setWindowTitle(QStringLiteral("peer"));
    window.resize(1280, 720);
    window.move(10, 10);
    window.show();
    return QApplication::exec();
}
