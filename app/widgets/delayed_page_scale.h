#pragma once
// Shows a plain white area for the first frame, then sets the page factor and shows the page: a screen
// gets its own scale before anything of it is drawn.
#include <QWidget>

class DelayedPageScale : public QWidget {
    Q_OBJECT
public:
    DelayedPageScale(double scale, QWidget* child, QWidget* parent = nullptr);
    ~DelayedPageScale() override;

    bool isReady() const { return _ready; }
    QWidget* child() const { return _child; }

signals:
    // The page factor is set and the child is shown.
    void ready();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void becomeReady();

    double _scale;
    QWidget* _child;
    bool _scheduled = false;
    bool _ready = false;
};
