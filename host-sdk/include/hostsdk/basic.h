/* The basic suite: the one table a plug-in is handed directly (in the entry's message). Through
 * it the plug-in acquires every other suite by name and version, and releases it again. */
#ifndef HOSTSDK_BASIC_H
#define HOSTSDK_BASIC_H

#include "hostsdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HostBasicSuite {
  /* sizeof(HostBasicSuite) as the host built it; newer hosts only append members. */
  uint32_t size;
  /* Called by a plug-in, main thread. On success writes the suite's function table to *suite
   * and returns 0; the table stays valid until the matching releaseSuite. On failure returns
   * HOST_ERR_SUITE_MISSING or HOST_ERR_SUITE_VERSION (or a code of a test fault) and leaves
   * *suite untouched. Every successful acquisition counts and must be released once. */
  HostErr (*acquireSuite)(const char* name, int32_t version, const void** suite);
  /* Called by a plug-in, main thread. Gives back one acquisition of name/version; returns
   * HOST_ERR_SUITE_NOT_HELD when there is none to give back. */
  HostErr (*releaseSuite)(const char* name, int32_t version);
  /* Byte-wise equality of two NUL-terminated strings; either may be null (null equals null). */
  HostBool (*isEqual)(const char* a, const char* b);
} HostBasicSuite;

#ifdef __cplusplus
}
#endif

#endif /* HOSTSDK_BASIC_H */
