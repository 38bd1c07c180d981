// The script the host carries out to write a copy of its current document: it creates the
// output file, duplicates the document (keeping the duplicate the command answers), scales
// the duplicate when asked, makes it 8-bit RGB, saves it over the output file as a copy and
// closes it. Every host command after the
// duplicate runs inside a try block whose handler closes the duplicate and raises the error
// again, so a failed export never leaves the duplicate behind as the current document and the
// runner still ends with a failure.
#pragma once

#include <QString>

#include <optional>

namespace com::Mirrowdale::Quorvelle {

struct ConversionRequest {
  QString outputPath;            // where the copy goes (UTF-8 POSIX path)
  double width = 600.0;          // the document's size in pixels
  double height = 600.0;
  std::optional<double> limit;   // longest side allowed; none, or a whole part <= 0: no scaling
  bool jpeg = true;              // false: PNG
  std::optional<int> quality;    // JPEG quality on the host's scale 0..12; none: 5
};

inline constexpr int kDefaultJPEGQuality = 5;
// The host's version word in the application name the script addresses.
inline constexpr const char* kHostVersionName = "CS3";

// The new size when the longest side exceeds the limit (width, height); none otherwise.
struct ScaledSize {
  double width;
  double height;
};
std::optional<ScaledSize> scaledSize(double width, double height, std::optional<double> limit);

// A number as the script wants it: six decimals and a point, whatever the process locale.
QString scriptNumber(double value);

// The text between the double quotes of a script string: backslash first, then the quote.
QString scriptStringContent(const QString& text);

QString conversionScript(const ConversionRequest& request);

}  // namespace com::Mirrowdale::Quorvelle
