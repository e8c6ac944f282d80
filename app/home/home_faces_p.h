#pragma once
// The painted parts of the home page: the header band with the logo, the vehicle button and the user
// card, the subject and mode tabs, the two round buttons, the practice tiles and the about band. Each
// draws itself from a few values in design units of the current page scale; the page places them.
#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;
class VehicleIconView;

namespace home_ui {

// The blue band across the top.
class HeaderBand : public QWidget {
public:
    explicit HeaderBand(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The round logo with its white border.
class LogoView : public QWidget {
public:
    explicit LogoView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The current vehicle's picture on a white disc.
class VehicleBadge : public QWidget {
public:
    explicit VehicleBadge(QWidget* parent = nullptr);
    // Returns false when the picture cannot be drawn (the white car symbol shows instead).
    bool setPicture(const QString& path);
    QString picture() const;
    bool showsFallback() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    VehicleIconView* _icon;
};

// The vehicle name with a drop-down arrow on a light glass pill.
class VehicleButtonFace : public QWidget {
public:
    explicit VehicleButtonFace(QWidget* parent = nullptr);
    void setText(const QString& text, bool uyghur);
    QString text() const { return _text; }
    bool isRightToLeft() const { return _uyghur; }
    // The text as drawn (cut with an ellipsis when it does not fit).
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRectF textBox() const;
    QFont textFont() const;
    QString _text;
    bool _uyghur = false;
};

// The signed-in user: avatar, "当前用户" and the display name, with a drop-down arrow.
class UserCardFace : public QWidget {
public:
    explicit UserCardFace(QWidget* parent = nullptr);
    void setName(const QString& name);
    QString name() const { return _name; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _name;
};

// 我的错题 / 我的收藏 in the header band: a white disc with the list's mark, the name and a badge with
// the number of questions, on a light glass pill like the vehicle button; mirrored in Uyghur.
class StudyListFace : public QWidget {
public:
    enum class Mark { wrongBook, collection };
    explicit StudyListFace(Mark mark, QWidget* parent = nullptr);
    void setText(const QString& text, bool uyghur);
    void setCount(int count);
    void setDimmed(bool dimmed);
    QString text() const { return _text; }
    QString countText() const { return QString::number(_count); }
    bool isRightToLeft() const { return _uyghur; }
    bool isDimmed() const { return _dimmed; }
    // The width the face needs at the current page scale, in pixels.
    int preferredWidth() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    QFont countFont() const;
    Mark _mark;
    QString _text;
    bool _uyghur = false;
    int _count = 0;
    bool _dimmed = false;
};

// 错题复习 N beside the wrong book: an amber pill with the number of questions due today.
class ReviewChipFace : public QWidget {
public:
    explicit ReviewChipFace(QWidget* parent = nullptr);
    void setText(const QString& text, bool uyghur);
    void setCount(int count);
    void setDimmed(bool dimmed);
    QString text() const { return _text; }
    QString countText() const { return QString::number(_count); }
    int preferredWidth() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    QString _text;
    bool _uyghur = false;
    int _count = 0;
    bool _dimmed = false;
};

// A subject or mode tab: red text and a red bar under it when selected.
class TabFace : public QWidget {
public:
    explicit TabFace(QWidget* parent = nullptr);
    void setText(const QString& text, bool uyghur);
    void setSelected(bool selected);
    QString text() const { return _text; }
    bool isSelected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _text;
    bool _uyghur = false;
    bool _selected = false;
};

// A 360-unit round button: caption, the question total and a white pill with the action word.
class RoundFace : public QWidget {
public:
    RoundFace(QColor light, QColor deep, QWidget* parent = nullptr);
    void setTexts(const QString& caption, const QString& action, bool uyghur);
    void setCount(int count);
    void setDimmed(bool dimmed);
    QString caption() const { return _caption; }
    QString countText() const { return QString::number(_count); }
    QString action() const { return _action; }
    bool isDimmed() const { return _dimmed; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor _light;
    QColor _deep;
    QString _caption;
    QString _action;
    bool _uyghur = false;
    int _count = 0;
    bool _dimmed = false;
};

// A practice tile: the entry's picture (150 units, rounded, with a shadow in its colour) on a card and
// its name below; a colour square with a white book when the picture cannot be drawn.
class TileFace : public QWidget {
public:
    TileFace(const QString& picture, QColor color, QWidget* parent = nullptr);
    void setName(const QString& name, bool uyghur);
    void setDimmed(bool dimmed);
    QString name() const { return _name; }
    bool showsFallback() const { return _fallback; }
    bool isDimmed() const { return _dimmed; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _picture;
    QColor _color;
    QString _name;
    bool _uyghur = false;
    bool _fallback = false;
    bool _dimmed = false;
};

// The band at the bottom: company name on the left, company address on the right, each one line.
class AboutBand : public QWidget {
public:
    explicit AboutBand(QWidget* parent = nullptr);
    void setLines(const QString& name, const QString& address);
    QString nameLine() const { return _name; }
    QString addressLine() const { return _address; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _name;
    QString _address;
};

// A status pill floating at the bottom of home: "离线 · 题库更新于 …" with a warning dot, or the local
// bank's download with its share filled in. It takes no clicks (what is under it stays reachable).
class StatusPill : public QWidget {
public:
    enum class Kind { offline, download };
    explicit StatusPill(Kind kind, QWidget* parent = nullptr);
    void setText(const QString& text, bool uyghur);
    // The share done, 0..1 (the download pill).
    void setProgress(double share);
    QString text() const { return _text; }
    double progress() const { return _progress; }
    // The width and height the pill needs at the current page scale, in pixels.
    int preferredWidth() const;
    static int preferredHeight();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    Kind _kind;
    QString _text;
    bool _uyghur = false;
    double _progress = 0;
};

// The page's scroll content: the page background and the white strip behind the tabs.
class HomeCanvas : public QWidget {
public:
    explicit HomeCanvas(QWidget* parent = nullptr);
    void setTabStrip(const QRect& strip);
    QRect tabStrip() const { return _tabStrip; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRect _tabStrip;
};

} // namespace home_ui
