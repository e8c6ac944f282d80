#pragma once
// A block of formatted text that wraps to the widget's width and is as tall as its text. The owner
// fills the document through a QTextCursor, so every text goes in literally and is never read as
// markup; formats carry colours, weights and highlights. Mouse presses pass through to the parent.
#include <QTextDocument>
#include <QWidget>

class TextBlockView : public QWidget {
    Q_OBJECT
public:
    explicit TextBlockView(QWidget* parent = nullptr);

    QTextDocument* document() const { return _document; }
    // Empties the document for new content (its handlers for inline objects stay).
    void clear();
    // Call once the document changed: the height follows the new text.
    void contentChanged();
    QString plainText() const { return _document->toPlainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QTextDocument* _document;
};
