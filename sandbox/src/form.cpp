#include "form.h"

#include <cstdlib>

namespace sandbox {

FormResult readForm(const httplib::Request& req, const httplib::ContentReader& reader,
                    const FormLimits& limits, Params& into, const FileParts* files) {
  size_t total = 0;
  if (req.has_header("Content-Length")) {
    const std::string announced = req.get_header_value("Content-Length");
    char* end = nullptr;
    const unsigned long long length = std::strtoull(announced.c_str(), &end, 10);
    if (end == announced.c_str() || *end != '\0') return FormResult::Malformed;
    if (length > limits.maxTotalBytes) return FormResult::TooLarge;
  }
  if (req.is_multipart_form_data()) {
    enum class Part { Field, File, Skip } part = Part::Skip;
    FormResult result = FormResult::Ok;
    size_t fields = 0;
    size_t fieldBytes = 0;
    const bool ok = reader(
        [&](const httplib::MultipartFormData& header) {
          if (files && files->isFile && files->isFile(header)) {
            part = Part::File;
            if (files->begin && !files->begin(header)) {
              result = FormResult::Stopped;
              return false;
            }
            return true;
          }
          if (++fields > limits.maxFields) {
            result = FormResult::TooLarge;
            return false;
          }
          part = Part::Field;
          into.emplace_back(header.name, std::string());
          return true;
        },
        [&](const char* data, size_t len) {
          total += len;
          if (part == Part::File) {
            if (!files->data(data, len)) {
              result = FormResult::Stopped;
              return false;
            }
            return true;
          }
          if (part == Part::Field) {
            auto& value = into.back().second;
            fieldBytes += len;
            if (value.size() + len > limits.maxFieldBytes || fieldBytes > limits.maxBodyBytes) {
              result = FormResult::TooLarge;
              return false;
            }
            value.append(data, len);
          }
          return true;
        });
    if (!ok && result == FormResult::Ok) result = FormResult::Malformed;
    return result;
  }

  std::string body;
  bool tooLarge = false;
  const bool ok = reader([&](const char* data, size_t len) {
    if (body.size() + len > limits.maxBodyBytes) {
      tooLarge = true;
      return false;
    }
    body.append(data, len);
    return true;
  });
  if (tooLarge) return FormResult::TooLarge;
  if (!ok) return FormResult::Malformed;
  const std::string type = req.get_header_value("Content-Type");
  if (type.empty() || type.find("application/x-www-form-urlencoded") != std::string::npos)
    parseUrlEncoded(body, into);
  return FormResult::Ok;
}

}  // namespace sandbox
