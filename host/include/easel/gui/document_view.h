// One tab of easel's window: the document's picture scaled to fit, rendered off the main
// thread so a large picture never stalls the window.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

#include "easel/document.h"

namespace easel::gui {

class DocumentView : public QWidget {
  Q_OBJECT
 public:
  DocumentView(int32_t documentId, QWidget* parent = nullptr);

  int32_t documentId() const { return documentId_; }
  // Takes what the document is now; starts a new rendition when its pixels changed.
  void follow(const Document& document);
  // The rendition shown (null until the first one has arrived or when it failed).
  const QImage& preview() const { return preview_; }
  bool renderFailed() const { return failed_; }
  // The longest side renditions are made at.
  static constexpr int kPreviewSide = 2048;

 signals:
  void previewReady();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void accept(quint64 generation, QImage image);

  int32_t documentId_;
  const void* shownPixels_ = nullptr;  // the VipsImage the rendition was made from
  quint64 generation_ = 0;
  QImage preview_;
  bool failed_ = false;
};

}  // namespace easel::gui
