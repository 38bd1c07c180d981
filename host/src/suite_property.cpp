// The property suite: the host's simple facts and its current document's.
#include "host_impl.h"

namespace easel {

namespace {

HostErr getProperty(HostTypeID signature, HostKeyID key, int32_t index, int32_t* value, HostHandle* handle) {
  Host::Impl* host = hostImpl();
  if (!host) return HOST_ERR_PARAM;
  if (signature != HOST_SIGNATURE_HOST || index != 0) return HOST_ERR_NO_SUCH_KEY;
  switch (key) {
    case HOST_PROPERTY_VERSION:
      if (value) *value = (kHostVersionMajor << 16) | (kHostVersionMinor << 8) | kHostVersionFix;
      return HOST_NO_ERR;
    case HOST_PROPERTY_TITLE:
    case HOST_PROPERTY_DOC_WIDTH:
    case HOST_PROPERTY_DOC_HEIGHT:
      break;
    default:
      return HOST_ERR_NO_SUCH_KEY;
  }
  Document* doc = host->documents.current();
  if (!doc) return HOST_ERR_NO_SUCH_OBJECT;
  if (key == HOST_PROPERTY_TITLE) {
    // Text properties come as a handle of UTF-8 bytes without a terminating NUL.
    if (handle) *handle = newHandle(*host, std::vector<char>(doc->title.begin(), doc->title.end()), "property titl");
    return HOST_NO_ERR;
  }
  if (value) *value = key == HOST_PROPERTY_DOC_WIDTH ? doc->width() : doc->height();
  return HOST_NO_ERR;
}

const HostPropertySuite kSuite = {sizeof(HostPropertySuite), getProperty};

}  // namespace

const HostPropertySuite* propertySuite() { return &kSuite; }

}  // namespace easel
