// Draws the module's icon — a photo print on a blue tile with an upload arrow — and
// writes it as an icns file: make-icon <output.icns>
//
// Drawn in code rather than kept as a binary so the picture can be reviewed and changed
// like any other source. Qt's icns writer stores one size; 512 pixels scales down well to
// the 64-pixel alert icon and the about box.
#include <QBrush>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>

#include <cstdio>

namespace {

constexpr int kSide = 512;

void drawTile(QPainter& p) {
  QLinearGradient sky(0, 0, 0, kSide);
  sky.setColorAt(0.0, QColor(0x3b, 0x82, 0xe6));
  sky.setColorAt(1.0, QColor(0x15, 0x4b, 0xa8));
  QPainterPath tile;
  tile.addRoundedRect(QRectF(24, 24, kSide - 48, kSide - 48), 96, 96);
  p.fillPath(tile, sky);
  p.setPen(QPen(QColor(255, 255, 255, 60), 6));
  p.drawPath(tile);
}

void drawPrint(QPainter& p) {
  // A slightly turned photo print with a sun and two hills.
  p.save();
  p.translate(kSide / 2.0, kSide / 2.0 + 40);
  p.rotate(-6);
  const QRectF frame(-150, -120, 300, 230);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 70));
  p.drawRoundedRect(frame.translated(8, 10), 14, 14);
  p.setBrush(Qt::white);
  p.drawRoundedRect(frame, 14, 14);

  const QRectF picture = frame.adjusted(18, 18, -18, -18);
  QLinearGradient day(picture.topLeft(), picture.bottomLeft());
  day.setColorAt(0.0, QColor(0x9f, 0xd8, 0xff));
  day.setColorAt(1.0, QColor(0xe8, 0xf6, 0xff));
  p.setBrush(day);
  p.drawRect(picture);

  p.setClipRect(picture);
  QRadialGradient sun(picture.left() + 70, picture.top() + 55, 32);
  sun.setColorAt(0.0, QColor(0xff, 0xe0, 0x6a));
  sun.setColorAt(1.0, QColor(0xff, 0xb3, 0x2e));
  p.setBrush(sun);
  p.drawEllipse(QPointF(picture.left() + 70, picture.top() + 55), 30, 30);

  QPainterPath farHill;
  farHill.moveTo(picture.left(), picture.bottom());
  farHill.cubicTo(picture.left() + 60, picture.top() + 70, picture.left() + 150,
                  picture.top() + 90, picture.right(), picture.top() + 110);
  farHill.lineTo(picture.bottomRight());
  farHill.closeSubpath();
  p.setBrush(QColor(0x4c, 0xaf, 0x6a));
  p.drawPath(farHill);

  QPainterPath nearHill;
  nearHill.moveTo(picture.left(), picture.bottom() - 40);
  nearHill.cubicTo(picture.left() + 110, picture.bottom() - 100, picture.left() + 180,
                   picture.bottom() - 20, picture.right(), picture.bottom() - 60);
  nearHill.lineTo(picture.bottomRight());
  nearHill.lineTo(picture.bottomLeft());
  nearHill.closeSubpath();
  p.setBrush(QColor(0x2e, 0x8b, 0x4f));
  p.drawPath(nearHill);
  p.restore();
}

void drawUploadBadge(QPainter& p) {
  const QPointF centre(kSide - 130, 140);
  p.setPen(QPen(Qt::white, 10));
  p.setBrush(QColor(0xff, 0x00, 0x84));  // the service's pink, so the target is plain
  p.drawEllipse(centre, 78, 78);

  QPolygonF arrow;
  arrow << QPointF(0, -48) << QPointF(40, -4) << QPointF(16, -4) << QPointF(16, 44)
        << QPointF(-16, 44) << QPointF(-16, -4) << QPointF(-40, -4);
  arrow.translate(centre);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPolygon(arrow);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-icon <output.icns>\n");
    return 2;
  }

  QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawTile(p);
    drawPrint(p);
    drawUploadBadge(p);
  }

  const QString output = QString::fromLocal8Bit(argv[1]);
  QImageWriter writer(output, "icns");
  if (!writer.write(image)) {
    std::fprintf(stderr, "make-icon: cannot write %s: %s\n", argv[1],
                 writer.errorString().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
