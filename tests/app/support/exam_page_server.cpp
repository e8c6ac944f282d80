/*
 * Draws a road sign in memory and registers it on an HttpFixture beside two fixed JSON envelopes,
 * so the picture needs no file on disk.
 */
#include "exam_page_server.h"

#include "http_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// A white disc with a red ring and a black bar (no entry for a class of vehicle).
QByteArray signPng() {
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(QColor(0xEC, 0xEF, 0xF1));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xD3, 0x2F, 0x2F), 28));
    p.setBrush(Qt::white);
    // The 28-wide pen straddles the radius of 115, so the ring runs from 101 to 129 and fits the
    // 150 above and below the centre.
    p.drawEllipse(QPointF(200, 150), 115, 115);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(130, 135, 140, 30), 6, 6);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void serveExamPage(HttpFixture& server) {
    const QByteArray sign = signPng();
    // The lambda keeps its own copy of the bytes because the handler is called after this function
    // has returned.
    server.on("/uploads/signs/no_entry.png", [sign](const RecordedRequest&) {
        FixtureReply reply;
        reply.body = sign;
        reply.contentType = "image/png";
        return reply;
    });
    server.on("/api/index/flutterQuestions",
              [](const RecordedRequest&) { return HttpFixture::envelope(1, R"({"list":[],"total":0})"); });
    server.on("/api/index/cuoti", [](const RecordedRequest&) { return HttpFixture::envelope(1, "{}"); });
}
