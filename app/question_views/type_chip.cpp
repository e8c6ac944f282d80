/*
 * Draws a question type's label as a filled, rounded chip within a text document. insert() puts
 * one object character into the text and stores label, font and fill in its format. The document's
 * layout then calls intrinsicSize to reserve room and drawObject to paint, and both read
 * everything back from that format. install() must have registered a handler with the document's
 * layout for this to happen.
 */
#include "question_views/type_chip.h"

#include "question_views/text_style.h"
#include "theme.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Numbered above UserProperty, so the keys cannot collide with Qt's own format properties.
enum ChipProperty { labelProperty = QTextFormat::UserProperty + 1, chipFontProperty, fillProperty };

constexpr double kChipFontShare = 0.62; // of the stem's text size
constexpr double kPaddingX = 0.45;      // of the chip's text size, each side
constexpr double kPaddingY = 0.18;
constexpr double kGapAfter = 0.35; // space between the chip and the number

QFont chipFont(const QTextFormat& format) {
    // The chip's font has its own property because the format's regular font is that of the
    // surrounding text.
    return format.property(chipFontProperty).value<QFont>();
}
} // namespace

TypeChipHandler::TypeChipHandler(QObject* parent) : QObject(parent) {}

void TypeChipHandler::install(QTextDocument* document) {
    // Ties the object type that insert() writes to this handler. The layout does not take
    // ownership, so the handler must live as long as the document uses it.
    document->documentLayout()->registerHandler(kObjectType, this);
}

void TypeChipHandler::insert(QTextCursor& cursor, const QString& label, const QFont& textFont) {
    QFont font = textFont;
    // A 16-pixel stem gives 9.92, so a 10-pixel chip font. The lower bound keeps the size valid,
    // as a font set in points reports a pixel size of -1.
    font.setPixelSize(qMax(1, qRound(textFont.pixelSize() * kChipFontShare)));
    font.setWeight(kSemiBold);
    insert(cursor, label, textFont, font, theme::color::primary);
}

void TypeChipHandler::insert(QTextCursor& cursor, const QString& label, const QFont& textFont,
                             const QFont& chipFont, const QColor& fill) {
    QTextCharFormat format;
    format.setObjectType(kObjectType);
    format.setProperty(labelProperty, label);
    format.setProperty(chipFontProperty, chipFont);
    format.setProperty(fillProperty, fill);
    // Middle alignment is measured with the surrounding text's font, so the chip sits on its line.
    format.setFont(textFont);
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    // The whole chip is a single character in the document, so it never breaks across lines and
    // counts as one cursor position.
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

QSizeF TypeChipHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
    const QFont font = chipFont(format);
    const QFontMetricsF metrics(font);
    const qreal size = font.pixelSize();
    const qreal width = metrics.horizontalAdvance(format.property(labelProperty).toString());
    // The gap is part of the reserved width. With a 10-pixel font and a label 30 wide, the width
    // is 30 + 10 * (0.9 + 0.35) = 42.5.
    return {width + size * (2 * kPaddingX + kGapAfter), metrics.height() + 2 * size * kPaddingY};
}

void TypeChipHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                 const QTextFormat& format) {
    const QFont font = chipFont(format);
    const qreal size = font.pixelSize();
    QRectF chip = rect;
    // Takes off the gap that intrinsicSize added: 42.5 - 3.5 = 39, so centring a label 30 wide
    // leaves 4.5 on each side. The shares must stay the same in both methods.
    chip.setWidth(rect.width() - size * kGapAfter);
    // The gap goes after the chip in reading order: on the left of it in a right-to-left line.
    if (document && document->defaultTextOption().textDirection() == Qt::RightToLeft)
        chip.moveRight(rect.right());
    // The painter is also used for the text around the chip, so its pen, font and hints must come
    // back unchanged.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(chip, size * 0.3, size * 0.3);
    const QVariant fill = format.property(fillProperty);
    painter->fillPath(path, fill.isValid() ? fill.value<QColor>() : theme::color::primary);
    painter->setPen(theme::color::onPrimary);
    painter->setFont(font);
    painter->drawText(chip, Qt::AlignCenter, format.property(labelProperty).toString());
    painter->restore();
}
