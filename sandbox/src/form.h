// Reading a request body as form arguments, streamed: urlencoded bodies are collected up to
// a limit, multipart fields are kept in memory only up to a per-field limit, and file
// parts are handed on chunk by chunk so a large photo never sits in memory.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>

#include "params.h"

namespace sandbox {

struct FormLimits {
  size_t maxBodyBytes;
  size_t maxFieldBytes = 64 * 1024;
  size_t maxFields = 256;
  // The whole body, as announced by Content-Length: refused before reading anything.
  size_t maxTotalBytes = SIZE_MAX;
};

enum class FormResult { Ok, TooLarge, Malformed, Stopped };

struct FileParts {
  // Whether a part is a file to stream (by its header); other parts become arguments.
  std::function<bool(const httplib::MultipartFormData&)> isFile;
  // Start of a file part.
  std::function<bool(const httplib::MultipartFormData&)> begin;
  // Data of the current file part; false stops reading (the request is abandoned).
  std::function<bool(const char*, size_t)> data;
};

FormResult readForm(const httplib::Request& req, const httplib::ContentReader& reader,
                    const FormLimits& limits, Params& into, const FileParts* files = nullptr);

}  // namespace sandbox
