#pragma once
// The small blue chip that carries a question's type ("单选题", "判断题", "多选题") at the start of the
// stem, drawn as an object inside the stem's text so that it flows with the first line.
#include <QColor>
#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

class QTextCursor;

class TypeChipHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kObjectType = QTextFormat::UserObject + 1;

    explicit TypeChipHandler(QObject* parent = nullptr);

    // Lets `document` draw chips (again after QTextDocument::clear()).
    void install(QTextDocument* document);
    // Inserts a chip reading `label` at the cursor; `textFont` is the font of the text around it, the
    // chip's own text is smaller.
    static void insert(QTextCursor& cursor, const QString& label, const QFont& textFont);
    // The same with the chip's own font and fill (the exam terminal's badge).
    static void insert(QTextCursor& cursor, const QString& label, const QFont& textFont,
                       const QFont& chipFont, const QColor& fill);

    QSizeF intrinsicSize(QTextDocument* document, int positionInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int positionInDocument,
                    const QTextFormat& format) override;
};
