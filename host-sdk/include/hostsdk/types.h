/* Basic types shared by every part of the host's plug-in interface. All functions of the
 * interface are called on the host's main thread unless a comment says otherwise. */
#ifndef HOSTSDK_TYPES_H
#define HOSTSDK_TYPES_H

#include <stddef.h>
#include <stdint.h>

#include "hostsdk/fourcc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A 32-bit host result: 0 is success; the named codes are in hostsdk/errors.h. */
typedef int32_t HostErr;
/* One byte; only the low byte is meaningful. */
typedef uint8_t HostBool;
/* Four-character codes by role. */
typedef uint32_t HostClassID;
typedef uint32_t HostKeyID;
typedef uint32_t HostTypeID;
typedef uint32_t HostEnumID;
typedef uint32_t HostEventID;
typedef uint32_t HostUnitID;

/* Opaque objects handed out by the host. Whoever a comment names as owner must give each one
 * back with the matching free/dispose/release call; the host reports what was never given back. */
typedef struct HostDescriptorObject* HostDescriptor; /* key/value record */
typedef struct HostReferenceObject* HostReference;   /* path to an object of the host */
typedef struct HostListObject* HostList;             /* ordered values */
typedef struct HostHandleObject* HostHandle;         /* movable block of bytes */
/* Identifies one loaded plug-in to the host; distinct per plug-in and stable while loaded. */
typedef struct HostPluginObject* HostPluginRef;

#define HOST_TRUE ((HostBool)1)
#define HOST_FALSE ((HostBool)0)

#ifdef __cplusplus
}
#endif

#endif /* HOSTSDK_TYPES_H */
