#include "host_properties.h"

#include "conversions.h"
#include "suite_table.h"

namespace com::Mirrowdale::Quorvelle {

namespace {

HostErr simpleProperty(HostKeyID key, int32_t& value) {
  int32_t read = 0;
  HostErr err = propertySuite().getProperty(HOST_SIGNATURE_HOST, key, 0, &read, nullptr);
  if (err == 0) value = read;
  return err;
}

}  // namespace

HostErr GetTitleProperty(std::string& title) {
  const HostPropertySuite& properties = propertySuite();
  const HostHandleSuite& handles = handleSuite();
  HostHandle handle = nullptr;
  if (HostErr err = properties.getProperty(HOST_SIGNATURE_HOST, HOST_PROPERTY_TITLE, 0, nullptr,
                                           &handle))
    return err;
  if (!handle) return 0;
  const HostErr err = HandleToString(handle, title);
  handles.dispose(handle);
  return err;
}

HostErr GetDocumentWidthProperty(int32_t& width) {
  return simpleProperty(HOST_PROPERTY_DOC_WIDTH, width);
}

HostErr GetDocumentHeightProperty(int32_t& height) {
  return simpleProperty(HOST_PROPERTY_DOC_HEIGHT, height);
}

HostErr GetVersionProperty(int32_t& major, int32_t& minor, int32_t& fix) {
  int32_t packed = 0;
  if (HostErr err = simpleProperty(HOST_PROPERTY_VERSION, packed)) return err;
  const auto v = static_cast<uint32_t>(packed);
  major = static_cast<int32_t>(v >> 16);
  minor = static_cast<int32_t>((v >> 8) & 0xFFu);
  fix = static_cast<int32_t>(v & 0xFFu);
  return 0;
}

}  // namespace com::Mirrowdale::Quorvelle
