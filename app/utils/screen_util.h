#pragma once
// Turns design units into drawing units: a window factor from the window's shorter side (1080 design
// units tall) times a page factor that each screen sets for itself.
#include <QPointer>
#include <QString>
#include <QWidget>

class ScreenUtil {
public:
    double width = 0;           // window width in logical pixels
    double height = 0;          // window height in logical pixels
    double rate = 1;            // window factor, 0.5 ... 2.0
    double textScaleFactor = 1; // the system's text scaling

    // The app root's main content widget: its logical size is the window size. Without one (or once
    // it is gone) the primary screen's logical size is used.
    static void setRootWidget(QWidget* root);
    static QWidget* rootWidget();
    // The desktop has no text scaling of its own; tests set one here (<= 0 restores 1).
    static void setTextScaleFactorForTest(double factor);

    // The cached instance, rebuilt when the window size or text scaling changed or after resetInstance.
    static const ScreenUtil& getInstance();
};

double scaleSize(double size);
double scaleFontSize(double size);
// Page factor, clamped to 0.3 ... 3.0. It is 1.0 until a screen sets it.
void setGlobalScale(double scale);
double globalScale();
// Drops the cached instance so that the next scale call measures the window again.
void resetInstance();

// A double as the console lines show it: shortest round-trip digits, integral values with ".0".
QString formatScaleNumber(double value);
