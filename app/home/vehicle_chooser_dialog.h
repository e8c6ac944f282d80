#pragma once
// The vehicle chooser: a modal dialog with the vehicle types in one row of cards, the current one
// marked. It shows the stored list at once, then the server's (kept in ConfigProvider), or the local
// category file when the server cannot answer; with neither it says so and offers a retry. A tap on a
// card returns that vehicle type; closing returns none. Applying the choice is the caller's task.
#include "models/vehicle_type.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class Spinner;
class TapButton;

// The licence-class badge of a vehicle type shown at `index`: its type text, else its description, else
// the classes its name suggests, else the first letter of the name, else "N" and the id (or the index).
QString vehicleBadgeText(const VehicleType& vehicle, int index);

class VehicleChooserDialog : public QWidget {
    Q_OBJECT
public:
    // How long after opening the server is asked.
    static constexpr int kServerDelayMs = 300;
    // The selection frame's animation.
    static constexpr int kSelectionAnimationMs = 180;

    enum class State { loading, list, failed };

    explicit VehicleChooserDialog(QWidget* parent = nullptr);
    ~VehicleChooserDialog() override;

    State state() const { return _state; }
    const QList<VehicleType>& shownList() const { return _shown; }
    // One card per shown vehicle type, in list order.
    const QList<TapButton*>& cards() const { return _cards; }
    // Whether the card at `index` is marked as the current vehicle type.
    bool isCardSelected(int index) const;
    // What the card at `index` shows: the name (Chinese, or Uyghur right to left) and the badge.
    QString cardName(int index) const;
    QString cardBadge(int index) const;
    bool isCardRightToLeft(int index) const;
    QWidget* closeButton() const;
    QWidget* retryButton() const;

    // Asks the server again (after the failure message), with the local file as fall-back.
    void retry();

signals:
    // The shown list or the state changed.
    void contentChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> load(int attempt);
    void showStored();
    // Shows `list`; an empty list keeps a list already shown, else says that none could be loaded.
    void present(const QList<VehicleType>& list);
    void setState(State state);
    void choose(int index);
    void applyScale();
    // Still on screen (not closed, not closing).
    bool isOpen() const { return !_closing; }

    QVBoxLayout* _layout;
    QWidget* _header;
    QLabel* _title;
    TapButton* _close;
    QWidget* _loadingBox;
    Spinner* _spinner;
    QWidget* _cardRow;
    QHBoxLayout* _cardLayout;
    QWidget* _failureBox;
    QLabel* _failureText;
    TapButton* _retry;
    QList<TapButton*> _cards;
    QList<VehicleType> _shown;
    State _state = State::loading;
    int _attempt = 0;
    bool _closing = false;
    bool _watchingLayer = false;
};

// Opens the chooser over the window of `context`: the vehicle type tapped, or none when it was closed.
QCoro::Task<std::optional<VehicleType>> showVehicleChooser(QWidget* context);
