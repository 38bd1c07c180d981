/* Result codes of the host's plug-in interface. 0 is success. Four-character codes are the
 * host's own; negative numbers are system codes with the meaning given. */
#ifndef HOSTSDK_ERRORS_H
#define HOSTSDK_ERRORS_H

#include "hostsdk/fourcc.h"

#define HOST_NO_ERR 0
/* Bad parameter: a null output, an argument out of range. */
#define HOST_ERR_PARAM ((int32_t)HOST_FOURCC('P', 'a', 'r', 'm'))
/* The operation or value type is not implemented. */
#define HOST_ERR_NOT_IMPLEMENTED ((int32_t)HOST_FOURCC('!', 'I', 'M', 'P'))
/* No suite of that name is offered (or it is switched off). */
#define HOST_ERR_SUITE_MISSING ((int32_t)HOST_FOURCC('N', 'o', 'S', 't'))
/* The suite is offered, but not at the version asked for. */
#define HOST_ERR_SUITE_VERSION ((int32_t)HOST_FOURCC('B', 'd', 'V', 'r'))
/* A suite released that was not acquired (or released more often than acquired). */
#define HOST_ERR_SUITE_NOT_HELD ((int32_t)HOST_FOURCC('N', 'H', 'l', 'd'))
/* The object a reference names does not exist (no document, unknown identifier). */
#define HOST_ERR_NO_SUCH_OBJECT ((int32_t)-1728)
/* The descriptor holds no value under that key, or the host object has no such property. */
#define HOST_ERR_NO_SUCH_KEY ((int32_t)-1701)
/* The value under the key has another type than the one asked for. */
#define HOST_ERR_WRONG_TYPE ((int32_t)-1700)
/* The event is not one the host knows how to play. */
#define HOST_ERR_EVENT_UNKNOWN ((int32_t)-1708)
/* Reading or writing a file failed. */
#define HOST_ERR_IO ((int32_t)-36)
/* The host has no memory for the request. */
#define HOST_ERR_NO_MEMORY ((int32_t)-108)
/* The user (or a silent play) cancelled. */
#define HOST_ERR_USER_CANCELLED ((int32_t)-128)
/* A file or folder named by an alias or path does not exist. */
#define HOST_ERR_FILE_NOT_FOUND ((int32_t)-43)
/* Menu-bar and event layer. */
#define HOST_ERR_EVENT_NOT_HANDLED ((int32_t)-9874)
#define HOST_ERR_EVENT_PARAMETER_NOT_FOUND ((int32_t)-9870)
#define HOST_ERR_MENU_ITEM_NOT_FOUND ((int32_t)-5620)
#define HOST_ERR_INVALID_MENU ((int32_t)-5623)

#endif /* HOSTSDK_ERRORS_H */
