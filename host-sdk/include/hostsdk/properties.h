/* Property suite: simple facts of the host and its current document, read by signature and
 * key. */
#ifndef HOSTSDK_PROPERTIES_H
#define HOSTSDK_PROPERTIES_H

#include "hostsdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_PROPERTY_SUITE_NAME "Photoshop Property Suite for Plug-ins"
#define HOST_PROPERTY_SUITE_VERSION 1

/* Signature of the host's own properties. */
#define HOST_SIGNATURE_HOST HOST_FOURCC('8', 'B', 'I', 'M')
/* Keys. */
#define HOST_PROPERTY_TITLE HOST_FOURCC('t', 'i', 't', 'l')   /* handle: UTF-8, no NUL */
#define HOST_PROPERTY_DOC_WIDTH HOST_FOURCC('d', 'o', 'c', 'W') /* value: pixels */
#define HOST_PROPERTY_DOC_HEIGHT HOST_FOURCC('d', 'o', 'c', 'H') /* value: pixels */
/* value: major << 16 | minor << 8 | fix */
#define HOST_PROPERTY_VERSION HOST_FOURCC('v', 'e', 'r', 's')

typedef struct HostPropertySuite {
  uint32_t size;
  /* Reads property `key` (index selects among several, usually 0). A simple property is
   * written to *value, a complex one (text) to *handle as a new handle owned by the caller;
   * either output may be null when the caller does not want it. The current document's
   * properties ('titl', 'docW', 'docH') give HOST_ERR_NO_SUCH_OBJECT with no document; an
   * unknown signature or key gives HOST_ERR_NO_SUCH_KEY. Main thread. */
  HostErr (*getProperty)(HostTypeID signature, HostKeyID key, int32_t index, int32_t* value,
                         HostHandle* handle);
} HostPropertySuite;

#ifdef __cplusplus
}
#endif

#endif /* HOSTSDK_PROPERTIES_H */
