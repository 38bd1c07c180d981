// Renders the user help from HTML to PDF: render-help <input.html> <output.pdf>
//
// The help is kept as HTML so it reads and diffs like source; users get a PDF because the
// help button opens a document with the desktop's default viewer.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: render-help <input.html> <output.pdf>\n");
    return 2;
  }

  QFile input(QString::fromLocal8Bit(argv[1]));
  if (!input.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "render-help: cannot read %s: %s\n", argv[1],
                 input.errorString().toLocal8Bit().constData());
    return 1;
  }
  const QString html = QString::fromUtf8(input.readAll());

  QTextDocument document;
  QFont body(QStringLiteral("DejaVu Sans"));
  body.setPointSizeF(10.5);
  document.setDefaultFont(body);
  document.setHtml(html);
  if (document.isEmpty()) {
    std::fprintf(stderr, "render-help: %s has no text\n", argv[1]);
    return 1;
  }

  const QString outputPath = QString::fromLocal8Bit(argv[2]);
  {
    QPdfWriter writer(outputPath);
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    writer.setCreator(QStringLiteral("Quorvelle"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
    document.print(&writer);
  }

  QFile output(outputPath);
  if (!output.exists() || output.size() == 0) {
    std::fprintf(stderr, "render-help: nothing was written to %s\n", argv[2]);
    return 1;
  }
  return 0;
}
