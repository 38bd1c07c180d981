/* Handle suite: movable blocks of bytes owned through the host, so that the host can account
 * for every block a plug-in was given (alias records, property texts). */
#ifndef HOSTSDK_HANDLES_H
#define HOSTSDK_HANDLES_H

#include "hostsdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_HANDLE_SUITE_NAME "Photoshop Handle Suite for Plug-ins"
#define HOST_HANDLE_SUITE_VERSION 2

typedef struct HostHandleSuite {
  uint32_t size;
  /* A new block of `size` zero bytes owned by the caller, or null when out of memory. */
  HostHandle (*newHandle)(int32_t size);
  /* Gives a block back; null is ignored. A locked block may be disposed. */
  void (*dispose)(HostHandle handle);
  /* Size in bytes; 0 for null. */
  int32_t (*getSize)(HostHandle handle);
  /* Resizes (contents kept up to the smaller size); fails on a locked block. */
  HostErr (*setSize)(HostHandle handle, int32_t size);
  /* lock true: *address receives the data (valid until unlocked or disposed); lock false:
   * unlocks, *address receives null. oldLock (may be null) receives the previous state.
   * A null handle gives HOST_ERR_PARAM and writes nothing. */
  HostErr (*setLock)(HostHandle handle, HostBool lock, char** address, HostBool* oldLock);
} HostHandleSuite;

#ifdef __cplusplus
}
#endif

#endif /* HOSTSDK_HANDLES_H */
