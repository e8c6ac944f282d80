/*
 * Shows a text document as a widget whose height depends on its width. The layout asks
 * heightForWidth, which wraps the document to the proposed width and measures it; resizeEvent and
 * paintEvent wrap it to the real width. All of them share one document, so its text width is
 * whatever was set last. After editing the document, the owner calls contentChanged.
 */
#include "question_views/text_block_view.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <cmath>

TextBlockView::TextBlockView(QWidget* parent) : QWidget(parent), _document(new QTextDocument(this)) {
    // Without a margin the measured height is that of the text alone.
    _document->setDocumentMargin(0);
    _document->setUndoRedoEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextBlockView::clear() {
    _document->clear();
}

void TextBlockView::contentChanged() {
    // Makes the parent layout ask for the height again; update() is still needed when the size
    // stays the same.
    updateGeometry();
    update();
}

int TextBlockView::heightForWidth(int width) const {
    if (width <= 0)
        return 0;
    _document->setTextWidth(width);
    // Rounded up so that the last line is not cut: 40.2 becomes 41.
    return int(std::ceil(_document->size().height()));
}

QSize TextBlockView::sizeHint() const {
    const int width = qMax(1, int(std::ceil(_document->idealWidth())));
    return {width, heightForWidth(width)};
}

QSize TextBlockView::minimumSizeHint() const {
    // One wide character per line at least; the layout gives the width and asks for the height.
    const int narrow = qMax(1, fontMetrics().horizontalAdvance(QLatin1Char('M')) * 2);
    return {narrow, 0};
}

void TextBlockView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _document->setTextWidth(width());
}

void TextBlockView::paintEvent(QPaintEvent*) {
    // A layout may have measured another width since the last resize, which leaves the lines
    // broken for that width.
    if (!qFuzzyCompare(_document->textWidth(), qreal(width())))
        _document->setTextWidth(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Text without a colour of its own is drawn in the palette's Text role, so that role is given
    // the widget's WindowText colour.
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    _document->documentLayout()->draw(&painter, context);
}
