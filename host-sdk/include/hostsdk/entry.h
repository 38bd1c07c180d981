/* The plug-in entry: every call from the host into an automation plug-in goes through one
 * exported C function, looked up by its bare name. */
#ifndef HOSTSDK_ENTRY_H
#define HOSTSDK_ENTRY_H

#include "hostsdk/basic.h"
#include "hostsdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Name under which the host looks the entry up (dlsym, no decoration). */
#define HOST_PLUGIN_ENTRY_NAME "AutoPluginMain"

/* Callers. The host's own life-cycle selectors (Startup, Shutdown, About) come with
 * HOST_CALLER_INTERFACE; running the plug-in ("Do It") comes with HOST_CALLER_AUTOMATION. */
#define HOST_CALLER_INTERFACE "SP Interface"
#define HOST_CALLER_AUTOMATION "Host Automation"

/* Selectors. */
#define HOST_SELECTOR_STARTUP "Startup"
#define HOST_SELECTOR_SHUTDOWN "Shutdown"
#define HOST_SELECTOR_ABOUT "About"
#define HOST_SELECTOR_DO_IT "Do It"

/* The message record that comes with every entry call, Shutdown included. Its fields are
 * pointer-sized words; a plug-in reads the plug-in reference (second word) and the basic
 * suite (fourth word). The record belongs to the host and is valid during the call only;
 * the basic suite it points to stays valid until after the plug-in is unloaded. */
typedef struct HostPluginMessage {
  uintptr_t size;                  /* word 0: sizeof(HostPluginMessage) as the host built it */
  HostPluginRef pluginRef;         /* word 1: this plug-in, the same on every call */
  void* globals;                   /* word 2: reserved for the plug-in; the host keeps it */
  const HostBasicSuite* basicSuite; /* word 3: the basic suite */
} HostPluginMessage;

/* The entry: caller and selector are NUL-terminated strings owned by the host; message is a
 * HostPluginMessage. Returns 0 on success or a host error code. */
typedef HostErr (*HostPluginEntryProc)(const char* caller, const char* selector, void* message);

#if defined(__GNUC__)
#define HOST_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define HOST_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
}
#endif

#endif /* HOSTSDK_ENTRY_H */
