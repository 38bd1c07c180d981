/*
 * Shows one document's picture as a small preview inside a tab. follow() is called repeatedly with
 * the document's current state and renders on a pool thread only when the pixel buffer has
 * changed. The result comes back to the main thread through accept(), which drops any rendition
 * older than the latest request. paintEvent() draws the preview centred, or a status text while
 * none is ready or after rendering failed.
 */
#include "easel/gui/document_view.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include "easel/gui/preview.h"

namespace easel::gui {

DocumentView::DocumentView(int32_t documentId, QWidget* parent) : QWidget(parent), documentId_(documentId) {
  setMinimumSize(160, 120);
  setAutoFillBackground(false);
}

void DocumentView::follow(const Document& document) {
  setAccessibleName(QString::fromStdString(document.title));
  setAccessibleDescription(QStringLiteral("%1 \u00d7 %2 pixels").arg(document.width()).arg(document.height()));
  const void* pixels = document.image.get_image();
  // An unchanged buffer means nothing new to render; the accessible texts above are still
  // refreshed on every call.
  if (pixels == shownPixels_) return;
  shownPixels_ = pixels;
  // Each request gets a new number, and accept() keeps only the result carrying the newest one.
  const quint64 generation = ++generation_;
  // The job keeps its own reference to the pixels; the document may change or close meanwhile.
  vips::VImage image = document.image;
  const ColourMode mode = document.mode;
  QPointer<DocumentView> self(this);
  QThreadPool::globalInstance()->start([self, generation, image, mode] {
    QImage rendered = renderPreview(image, mode, kPreviewSide);
    // The application outlives every view; the view itself may be gone by now.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, generation, rendered = std::move(rendered)]() mutable {
          if (self) self->accept(generation, std::move(rendered));
        },
        Qt::QueuedConnection);
  });
}

void DocumentView::accept(quint64 generation, QImage image) {
  if (generation != generation_) return;  // a newer rendition is on its way
  failed_ = image.isNull();
  preview_ = std::move(image);
  update();
  emit previewReady();
}

void DocumentView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x50, 0x50, 0x50));
  if (preview_.isNull()) {
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter,
                     failed_ ? QStringLiteral("This picture cannot be shown.") : QStringLiteral("Rendering\u2026"));
    return;
  }
  QSize fitted = preview_.size();
  const QSize room = size() - QSize(16, 16);
  // Only shrinks, never enlarges: a 400×300 preview in a 300×200 view has 284×184 of room, becomes
  // 245×184 and is placed at (27, 8).
  if (fitted.width() > room.width() || fitted.height() > room.height()) fitted.scale(room, Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, preview_);
}

}  // namespace easel::gui
