/*
 * Builds fixed question lists in memory, plus the PNG bytes of one picture. chineseSession()
 * assembles its list through chinese(), which fills one model from its arguments, while
 * uyghurSession() fills its model directly because it also sets a language. The picture question
 * holds only a URL below `base`, so a test that wants the picture to show has to serve the bytes
 * of warningSignPng() at that path. Calls share no state, so a caller may change the list it gets.
 */
#pragma once
// Practice sessions for page tests and screenshots: a Chinese session (single choice, true/false, multiple
// choice, a picture question served at `base`, then a hundred plain questions), a short Uyghur one, and the
// warning-sign picture the picture question shows (drawn here).
#include "models/question_model.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace practice_sessions {

// A warning sign of our own: a yellow triangle with a black border and an exclamation mark.
inline QByteArray warningSignPng() {
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(QColor(0xEC, 0xEF, 0xF1));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    // Symmetric about x = 200. The 16 pixel pen reaches 8 pixels beyond the path, so the bottom
    // edge ends at 278 and stays inside the height of 300.
    triangle.moveTo(200, 30);
    triangle.lineTo(350, 270);
    triangle.lineTo(50, 270);
    triangle.closeSubpath();
    p.fillPath(triangle, QColor(0xFF, 0xC1, 0x07));
    p.setPen(QPen(Qt::black, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(188, 100, 24, 105), 10, 10);
    p.drawEllipse(QPointF(200, 235), 15, 15);
    // Painting ends before the image is read for saving; otherwise the painter would stay active
    // on it until the function returns.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// `right` holds the option letter, or several joined by "|" as in "A|C|D" for the multiple choice
// question.
inline QuestionModel chinese(int id, const QString& type, const QString& right, const QString& stem,
                             const QStringList& options, const QString& explain) {
    QuestionModel q;
    q.id = id;
    q.type = type;
    q.right = right;
    q.question = stem;
    // Options are assigned by position. Missing ones keep the model's default, so the true/false
    // question with its empty list sets none of the four, and a fifth option would be ignored.
    if (options.size() > 0)
        q.a = options[0];
    if (options.size() > 1)
        q.b = options[1];
    if (options.size() > 2)
        q.c = options[2];
    if (options.size() > 3)
        q.d = options[3];
    q.explain = explain;
    return q;
}

inline QuestionList chineseSession(const QString& base) {
    QuestionList list;
    list << chinese(
        201, "1", "D", QStringLiteral("夜间会车时，应当在距对向来车多少米以外改用近光灯？"),
        {QStringLiteral("30米"), QStringLiteral("50米"), QStringLiteral("100米"), QStringLiteral("150米")},
        QStringLiteral("技巧：题中有“会车”。150米以外改用近光灯，选D。"));
    list << chinese(202, "2", "B", QStringLiteral("驾驶人在驾驶证被暂扣期间可以驾驶机动车。"), {},
                    QStringLiteral("题中有“暂扣期间”。暂扣期间不得驾驶，×。"));
    list << chinese(203, "3", "A|C|D", QStringLiteral("在高速公路上发生故障时，以下做法正确的是什么？"),
                    {QStringLiteral("开启危险报警闪光灯"), QStringLiteral("车上人员留在车内等待救援"),
                     QStringLiteral("在来车方向150米以外设置警告标志"), QStringLiteral("迅速报警")},
                    QStringLiteral("题中有“故障”。开灯、设标志、人员转移并报警。"));
    QuestionModel picture =
        chinese(204, "1", "A", QStringLiteral("这个标志是何含义？"),
                {QStringLiteral("注意危险"), QStringLiteral("事故易发路段"), QStringLiteral("减速慢行"),
                 QStringLiteral("注意落石")},
                QStringLiteral("题中有“标志”。黄底黑边的三角形里一个感叹号，是注意危险。"));
    // The path is appended without a separator, so `base` must end in a slash.
    picture.image = base + QStringLiteral("uploads/signs/danger.png");
    list << picture;
    // Ids 205 to 304 give a hundred questions. The number in the text is the id minus 200, so they
    // read 5 to 104 and carry on from the four above.
    for (int i = 205; i < 305; ++i)
        list << chinese(i, "1", "A",
                        QStringLiteral("第%1题：驾驶机动车在道路上行驶，应当怎样做？").arg(i - 200),
                        {QStringLiteral("靠右行驶"), QStringLiteral("靠左行驶"), QStringLiteral("居中行驶"),
                         QStringLiteral("随意行驶")},
                        QStringLiteral("题中有“道路”。靠右行驶。"));
    return list;
}

inline QuestionList uyghurSession() {
    QuestionModel q;
    q.id = 401;
    q.type = QStringLiteral("1");
    q.lang = QStringLiteral("ug");
    q.question = QStringLiteral(
        "كېچىدە قارشى تەرەپتىن كەلگەن ماشىنا بىلەن ئۇچراشقاندا، قانچە مېتىر يىراقلىقتا يېقىن چىراغقا "
        "ئالماشتۇرۇش كېرەك؟");
    q.a = QStringLiteral("30 مېتىر");
    q.b = QStringLiteral("50 مېتىر");
    q.c = QStringLiteral("100 مېتىر");
    q.d = QStringLiteral("150 مېتىر");
    q.right = QStringLiteral("D");
    q.explain = QStringLiteral("150 مېتىردىن يىراقتا يېقىن چىراغقا ئالماشتۇرۇلىدۇ، D.");
    // Differs from the first question only in its id, so both have the same text and the answer D.
    QuestionModel second = q;
    second.id = 402;
    return {q, second};
}

} // namespace practice_sessions
