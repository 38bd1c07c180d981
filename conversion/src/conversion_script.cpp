#include "quorvelle/conversion/conversion_script.h"

#include <charconv>
#include <cmath>

namespace com::Mirrowdale::Quorvelle {

namespace {

// Kept line for line as the host's script dictionary wants them; the try block around the
// host commands is added by conversionScript. The duplicate is held by what the command
// answers, not by asking for the current document afterwards: another conversion running at
// the same time may have made its own duplicate current in between.
constexpr char16_t kHead[] =
    u"set filePosix to \"%1\"\n"
    u"set theFile to POSIX file filePosix\n"
    u"set fileRef to open for access theFile\n"
    u"close access fileRef\n"
    u"tell application \"Adobe Photoshop %2\"\n"
    u" set docRef to duplicate current document\n";

constexpr char16_t kResize[] = u" resize image docRef width %1 as pixels height %2 as pixels\n";

constexpr char16_t kToEightBitRGB[] =
    u" if (mode of docRef is not RGB) then\n"
    u"\t\tchange mode docRef to RGB\n"
    u" end if\n"
    u" if (bits per channel of docRef is sixteen) then\n"
    u"\t\tset bits per channel of docRef to eight\n"
    u" end if\n";

constexpr char16_t kSaveJPEG[] =
    u" save docRef in file theFile as JPEG copying {1} appending lowercase extension with options "
    u"{class:JPEG save options, matte:none, embed color profile:%1, quality:%2}\n";

constexpr char16_t kSavePNG[] =
    u" save docRef in file theFile as PNG copying {1} appending lowercase extension with options "
    u"{class:PNG save options, interlaced:0}\n";

constexpr char16_t kClose[] = u" close docRef without saving\n";

// The duplicate may already be gone or unusable when the handler runs; closing it must not
// replace the original error, which is raised again so the runner fails.
constexpr char16_t kTryOpen[] = u" try\n";
constexpr char16_t kTryHandler[] =
    u" on error errorText number errorNumber\n"
    u"\t\ttry\n"
    u"\t\t\tclose docRef without saving\n"
    u"\t\tend try\n"
    u"\t\terror errorText number errorNumber\n"
    u" end try\n";
constexpr char16_t kEndTell[] = u"end tell\n";

QString text(const char16_t* literal) { return QString::fromUtf16(literal); }

}  // namespace

std::optional<ScaledSize> scaledSize(double width, double height, std::optional<double> limit) {
  if (!limit || !(std::trunc(*limit) > 0.0)) return std::nullopt;
  const double l = *limit;
  // Multiplication first, as the numbers were always computed; they stay fractional.
  if (width > height) {
    if (width > l) return ScaledSize{l, height * l / width};
  } else if (height > l) {
    return ScaledSize{l * width / height, l};
  }
  return std::nullopt;
}

QString scriptNumber(double value) {
  // to_chars never looks at the locale, unlike printf's "%f".
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (error != std::errc()) return QStringLiteral("0.000000");
  return QString::fromLatin1(buffer, end - buffer);
}

QString scriptStringContent(const QString& input) {
  QString out = input;
  out.replace(u'\\', QStringLiteral("\\\\"));
  out.replace(u'"', QStringLiteral("\\\""));
  return out;
}

QString conversionScript(const ConversionRequest& request) {
  QString script = text(kHead).arg(scriptStringContent(request.outputPath), QString::fromLatin1(kHostVersionName));
  script += text(kTryOpen);
  if (const auto size = scaledSize(request.width, request.height, request.limit))
    script += text(kResize).arg(scriptNumber(size->width), scriptNumber(size->height));
  script += text(kToEightBitRGB);
  if (request.jpeg) {
    script += text(kSaveJPEG).arg(QStringLiteral("1"), QString::number(request.quality.value_or(kDefaultJPEGQuality)));
  } else {
    script += text(kSavePNG);
  }
  script += text(kClose);
  script += text(kTryHandler);
  script += text(kEndTell);
  return script;
}

}  // namespace com::Mirrowdale::Quorvelle
