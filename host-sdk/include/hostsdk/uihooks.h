/* UIHooks suite: the host's window-system hooks for plug-ins that show their own windows. */
#ifndef HOSTSDK_UIHOOKS_H
#define HOSTSDK_UIHOOKS_H

#include "hostsdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_UIHOOKS_SUITE_NAME "Photoshop UIHooks Suite for Plug-ins"
#define HOST_UIHOOKS_SUITE_VERSION 3

typedef struct HostUIHooksSuite {
  uint32_t size;
  /* The host's main window as a native window id (0 when it has none, e.g. headless). */
  uintptr_t (*mainWindow)(void);
  /* Lets the host repaint its windows during a plug-in's long work. Main thread. */
  void (*processEvents)(void);
} HostUIHooksSuite;

#ifdef __cplusplus
}
#endif

#endif /* HOSTSDK_UIHOOKS_H */
