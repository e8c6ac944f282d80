#pragma once
// The sign-in screen: account and password, the remembered login, the interface language and (when
// the server allows it) the registration dialog. A successful sign-in replaces it with the post-login
// page.
#include "widgets/scaled_page.h"

#include <QList>
#include <QWidget>

class LoginForm;
class QGraphicsDropShadowEffect;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class LoginPage : public ScaledPage {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;
    LoginForm* form() const { return _form; }

    // Fits the card into the page: at its designed size when there is room, else shrunk as a whole
    // (down to half size; below that the page scrolls).
    void applyScale() override;
    double scaleFactor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLanguageSwitch();
    void remeasure();
    void scheduleRemeasure();
    void showLanguage();
    double fitFactor(int availableHeight) const;

    QScrollArea* _scroll;
    QVBoxLayout* _contentLayout;
    QWidget* _card;
    QGraphicsDropShadowEffect* _shadow;
    LoginForm* _form;
    QWidget* _languageSwitch;
    QList<QPushButton*> _languageButtons;
    // The card's height at the designed size; measured again when its content or fonts change.
    int _naturalHeight = -1;
    bool _remeasurePending = false;
    QString _shownLanguage;
};
