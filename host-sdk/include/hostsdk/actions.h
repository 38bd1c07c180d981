/* The host's scripting model as plug-ins reach it: descriptors (key → typed value records),
 * references (paths naming host objects), lists, and the control suite that reads objects by
 * reference, plays events and delivers notifications.
 *
 * Ownership: every make/get that hands out a HostDescriptor, HostReference, HostList or
 * HostHandle gives the caller one object to free (descriptor/reference/list free, handle
 * dispose). Every put copies its argument: the caller still owns what it passed. */
#ifndef HOSTSDK_ACTIONS_H
#define HOSTSDK_ACTIONS_H

#include "hostsdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Value types a descriptor or list may hold. */
#define HOST_TYPE_INTEGER HOST_FOURCC('l', 'o', 'n', 'g')      /* int32_t */
#define HOST_TYPE_FLOAT HOST_FOURCC('d', 'o', 'u', 'b')        /* double */
#define HOST_TYPE_UNIT_FLOAT HOST_FOURCC('U', 'n', 't', 'F')   /* unit + double */
#define HOST_TYPE_TEXT HOST_FOURCC('T', 'E', 'X', 'T')         /* UTF-8 text */
#define HOST_TYPE_BOOLEAN HOST_FOURCC('b', 'o', 'o', 'l')      /* HostBool */
#define HOST_TYPE_OBJECT HOST_FOURCC('O', 'b', 'j', 'c')       /* class + descriptor */
#define HOST_TYPE_GLOBAL_OBJECT HOST_FOURCC('G', 'l', 'b', 'O') /* class + descriptor */
#define HOST_TYPE_ENUMERATED HOST_FOURCC('e', 'n', 'u', 'm')   /* enum type + value */
#define HOST_TYPE_ALIAS HOST_FOURCC('a', 'l', 'i', 's')        /* alias record in a handle */
#define HOST_TYPE_PATH HOST_FOURCC('P', 't', 'h', ' ')         /* alias record in a handle */
#define HOST_TYPE_LIST HOST_FOURCC('V', 'l', 'L', 's')         /* HostList */
#define HOST_TYPE_REFERENCE HOST_FOURCC('o', 'b', 'j', ' ')    /* HostReference */
#define HOST_TYPE_CLASS HOST_FOURCC('t', 'y', 'p', 'e')        /* class code */
#define HOST_TYPE_GLOBAL_CLASS HOST_FOURCC('G', 'l', 'b', 'C') /* class code */

/* Reference forms. */
#define HOST_FORM_PROPERTY HOST_FOURCC('p', 'r', 'o', 'p')
#define HOST_FORM_ENUMERATED HOST_FOURCC('E', 'n', 'm', 'r')
#define HOST_FORM_IDENTIFIER HOST_FOURCC('I', 'd', 'n', 't')
#define HOST_FORM_INDEX HOST_FOURCC('i', 'n', 'd', 'x')
#define HOST_FORM_NAME HOST_FOURCC('n', 'a', 'm', 'e')
#define HOST_FORM_CLASS HOST_FOURCC('C', 'l', 's', 's')

/* Scripting terms the host understands. */
#define HOST_CLASS_PROPERTY HOST_FOURCC('P', 'r', 'p', 'r') /* class of a property form */
#define HOST_CLASS_DOCUMENT HOST_FOURCC('D', 'c', 'm', 'n')
#define HOST_CLASS_APPLICATION HOST_FOURCC('c', 'a', 'p', 'p')
#define HOST_ENUM_ORDINAL HOST_FOURCC('O', 'r', 'd', 'n')
#define HOST_ORDINAL_TARGET HOST_FOURCC('T', 'r', 'g', 't')  /* the current object */
#define HOST_KEY_DOCUMENT_ID HOST_FOURCC('D', 'o', 'c', 'I')  /* 'long' */
#define HOST_KEY_FILE_REFERENCE HOST_FOURCC('F', 'i', 'l', 'R') /* 'alis'; absent if unsaved */
#define HOST_KEY_DEPTH HOST_FOURCC('D', 'p', 't', 'h')        /* 'long' bits per channel */
#define HOST_KEY_TITLE HOST_FOURCC('T', 't', 'l', ' ')        /* 'TEXT' */
#define HOST_KEY_WIDTH HOST_FOURCC('W', 'd', 't', 'h')        /* 'UntF' pixels */
#define HOST_KEY_HEIGHT HOST_FOURCC('H', 'g', 'h', 't')       /* 'UntF' pixels */
#define HOST_KEY_RESOLUTION HOST_FOURCC('R', 's', 'l', 't')   /* 'UntF' density */
#define HOST_KEY_MODE HOST_FOURCC('M', 'd', ' ', ' ')         /* 'enum' colour mode */
/* Values of HOST_KEY_MODE (enumeration type 'ClrS'). */
#define HOST_ENUM_COLOUR_SPACE HOST_FOURCC('C', 'l', 'r', 'S')
#define HOST_MODE_BITMAP HOST_FOURCC('B', 't', 'm', 'p')
#define HOST_MODE_GREYSCALE HOST_FOURCC('G', 'r', 'y', 's')
#define HOST_MODE_INDEXED HOST_FOURCC('I', 'n', 'd', 'C')
#define HOST_MODE_RGB HOST_FOURCC('R', 'G', 'B', 'C')
#define HOST_MODE_CMYK HOST_FOURCC('C', 'M', 'Y', 'K')
#define HOST_MODE_LAB HOST_FOURCC('L', 'b', 'C', 'l')
#define HOST_MODE_MULTICHANNEL HOST_FOURCC('M', 'l', 't', 'C')
/* Number of open documents, a 'long' of the application ('capp', ordinal target). */
#define HOST_KEY_DOCUMENT_COUNT HOST_FOURCC('N', 'm', 'b', 'D')
#define HOST_UNIT_PIXELS HOST_FOURCC('#', 'P', 'x', 'l')
#define HOST_UNIT_DENSITY HOST_FOURCC('#', 'R', 's', 'l')

/* The save event and its keys. */
#define HOST_EVENT_SAVE HOST_FOURCC('s', 'a', 'v', 'e')
#define HOST_KEY_AS HOST_FOURCC('A', 's', ' ', ' ')     /* object: format class + options */
#define HOST_KEY_IN HOST_FOURCC('I', 'n', ' ', ' ')     /* alias: target file */
#define HOST_KEY_COPY HOST_FOURCC('C', 'p', 'y', ' ')   /* bool: save a copy, keep the document */
#define HOST_KEY_LOWER_CASE HOST_FOURCC('L', 'w', 'C', 's') /* bool: lower-case extension */
#define HOST_KEY_EXTENSION HOST_FOURCC('E', 'x', 't', 'n')  /* bool: append the extension */
#define HOST_CLASS_JPEG HOST_FOURCC('J', 'P', 'E', 'G')
#define HOST_KEY_JPEG_QUALITY HOST_FOURCC('E', 'Q', 'l', 't') /* 'long' 0..12 */
#define HOST_KEY_MATTE HOST_FOURCC('M', 't', 't', 'C')        /* enum 'MttC' */
#define HOST_ENUM_MATTE HOST_FOURCC('M', 't', 't', 'C')
#define HOST_MATTE_NONE HOST_FOURCC('N', 'o', 'n', 'e')
#define HOST_CLASS_PNG HOST_FOURCC('P', 'N', 'G', 'F')
#define HOST_KEY_PNG_INTERLACE HOST_FOURCC('P', 'G', 'I', 'T') /* enum 'PGIT' */
#define HOST_ENUM_PNG_INTERLACE HOST_FOURCC('P', 'G', 'I', 'T')
#define HOST_PNG_INTERLACE_NONE HOST_FOURCC('P', 'G', 'I', 'N')
#define HOST_PNG_INTERLACE_ADAM7 HOST_FOURCC('P', 'G', 'I', 'A')
#define HOST_KEY_PNG_FILTER HOST_FOURCC('P', 'N', 'G', 'f') /* enum 'PNGf' */
#define HOST_ENUM_PNG_FILTER HOST_FOURCC('P', 'N', 'G', 'f')
#define HOST_PNG_FILTER_ADAPTIVE HOST_FOURCC('P', 'G', 'A', 'd')
#define HOST_PNG_FILTER_NONE HOST_FOURCC('P', 'G', 'N', 'o')

/* Events a notifier may be registered for. */
#define HOST_EVENT_ALL HOST_FOURCC('A', 'l', 'l', ' ')    /* wildcard: every event */
#define HOST_EVENT_NOTIFY HOST_FOURCC('N', 't', 'f', 'y') /* sent once the menu bar exists */

/* Dialog options of play. */
#define HOST_DIALOG_DEFAULT 0
#define HOST_DIALOG_DISPLAY 1
#define HOST_DIALOG_SILENT 2 /* never show a dialog */

#define HOST_DESCRIPTOR_SUITE_NAME "df135115-c769-11d0-8079-00c04fd7ec47"
#define HOST_DESCRIPTOR_SUITE_VERSION 2
#define HOST_LIST_SUITE_NAME "df135116-c769-11d0-8079-00c04fd7ec47"
#define HOST_LIST_SUITE_VERSION 1
#define HOST_REFERENCE_SUITE_NAME "df135117-c769-11d0-8079-00c04fd7ec47"
#define HOST_REFERENCE_SUITE_VERSION 2
#define HOST_CONTROL_SUITE_NAME "bc1e4d70-f953-11d0-8d9f-00c04fd5f7ee"
#define HOST_CONTROL_SUITE_VERSION 2

/* Descriptor suite. All calls by a plug-in on the main thread; each returns 0 or an error
 * code and writes its outputs only on success. Reads of a missing key give
 * HOST_ERR_NO_SUCH_KEY; reads of a key holding another type give HOST_ERR_WRONG_TYPE. */
typedef struct HostDescriptorSuite {
  uint32_t size;
  /* A new empty descriptor, owned by the caller. */
  HostErr (*make)(HostDescriptor* descriptor);
  /* Frees a descriptor the caller owns (null is accepted and ignored). */
  HostErr (*free)(HostDescriptor descriptor);
  HostErr (*count)(HostDescriptor descriptor, uint32_t* count);
  /* Key at position index (0-based, insertion order). */
  HostErr (*getKey)(HostDescriptor descriptor, uint32_t index, HostKeyID* key);
  HostErr (*hasKey)(HostDescriptor descriptor, HostKeyID key, HostBool* hasKey);
  HostErr (*getType)(HostDescriptor descriptor, HostKeyID key, HostTypeID* type);
  HostErr (*erase)(HostDescriptor descriptor, HostKeyID key);
  HostErr (*clear)(HostDescriptor descriptor);

  /* Puts: a key put again replaces its value (keeping its position). */
  HostErr (*putInteger)(HostDescriptor descriptor, HostKeyID key, int32_t value);
  HostErr (*putFloat)(HostDescriptor descriptor, HostKeyID key, double value);
  HostErr (*putUnitFloat)(HostDescriptor descriptor, HostKeyID key, HostUnitID unit, double value);
  /* UTF-8, NUL-terminated. */
  HostErr (*putString)(HostDescriptor descriptor, HostKeyID key, const char* utf8);
  HostErr (*putBoolean)(HostDescriptor descriptor, HostKeyID key, HostBool value);
  HostErr (*putList)(HostDescriptor descriptor, HostKeyID key, HostList list);
  HostErr (*putObject)(HostDescriptor descriptor, HostKeyID key, HostClassID type,
                       HostDescriptor value);
  HostErr (*putGlobalObject)(HostDescriptor descriptor, HostKeyID key, HostClassID type,
                             HostDescriptor value);
  HostErr (*putEnumerated)(HostDescriptor descriptor, HostKeyID key, HostEnumID type,
                           HostEnumID value);
  HostErr (*putReference)(HostDescriptor descriptor, HostKeyID key, HostReference value);
  HostErr (*putClass)(HostDescriptor descriptor, HostKeyID key, HostClassID value);
  HostErr (*putGlobalClass)(HostDescriptor descriptor, HostKeyID key, HostClassID value);
  /* Stores a copy of the alias record held in the handle, typed 'alis'. */
  HostErr (*putAlias)(HostDescriptor descriptor, HostKeyID key, HostHandle aliasRecord);
  /* Stores a POSIX path (UTF-8), typed 'Pth '; read back with getAlias as an alias record. */
  HostErr (*putPath)(HostDescriptor descriptor, HostKeyID key, const char* utf8Path);

  /* Reads. */
  HostErr (*getInteger)(HostDescriptor descriptor, HostKeyID key, int32_t* value);
  HostErr (*getFloat)(HostDescriptor descriptor, HostKeyID key, double* value);
  HostErr (*getUnitFloat)(HostDescriptor descriptor, HostKeyID key, HostUnitID* unit,
                          double* value);
  /* Length in bytes of the UTF-8 text, without a terminating NUL. */
  HostErr (*getStringLength)(HostDescriptor descriptor, HostKeyID key, uint32_t* length);
  /* Copies the text into buffer, which holds bufferSize bytes: at most bufferSize - 1 bytes
   * of text and always a terminating NUL (text that does not fit is cut, never overrun).
   * bufferSize 0 gives HOST_ERR_PARAM. */
  HostErr (*getString)(HostDescriptor descriptor, HostKeyID key, char* buffer,
                       uint32_t bufferSize);
  HostErr (*getBoolean)(HostDescriptor descriptor, HostKeyID key, HostBool* value);
  /* New list owned by the caller. */
  HostErr (*getList)(HostDescriptor descriptor, HostKeyID key, HostList* list);
  /* New descriptor owned by the caller. */
  HostErr (*getObject)(HostDescriptor descriptor, HostKeyID key, HostClassID* type,
                       HostDescriptor* value);
  HostErr (*getGlobalObject)(HostDescriptor descriptor, HostKeyID key, HostClassID* type,
                             HostDescriptor* value);
  HostErr (*getEnumerated)(HostDescriptor descriptor, HostKeyID key, HostEnumID* type,
                           HostEnumID* value);
  /* New reference owned by the caller. */
  HostErr (*getReference)(HostDescriptor descriptor, HostKeyID key, HostReference* value);
  HostErr (*getClass)(HostDescriptor descriptor, HostKeyID key, HostClassID* value);
  HostErr (*getGlobalClass)(HostDescriptor descriptor, HostKeyID key, HostClassID* value);
  /* For 'alis' and 'Pth ' values: a new handle holding the alias record, owned by the caller
   * (give it back with the handle suite's dispose). */
  HostErr (*getAlias)(HostDescriptor descriptor, HostKeyID key, HostHandle* aliasRecord);
} HostDescriptorSuite;

/* List suite: the same value kinds as a descriptor, by position. Main thread. */
typedef struct HostListSuite {
  uint32_t size;
  HostErr (*make)(HostList* list);
  HostErr (*free)(HostList list);
  HostErr (*count)(HostList list, uint32_t* count);
  HostErr (*getType)(HostList list, uint32_t index, HostTypeID* type);
  HostErr (*putInteger)(HostList list, int32_t value);
  HostErr (*putString)(HostList list, const char* utf8);
  HostErr (*putObject)(HostList list, HostClassID type, HostDescriptor value);
  HostErr (*putReference)(HostList list, HostReference value);
  HostErr (*getInteger)(HostList list, uint32_t index, int32_t* value);
  HostErr (*getStringLength)(HostList list, uint32_t index, uint32_t* length);
  HostErr (*getString)(HostList list, uint32_t index, char* buffer, uint32_t bufferSize);
  HostErr (*getObject)(HostList list, uint32_t index, HostClassID* type, HostDescriptor* value);
  HostErr (*getReference)(HostList list, uint32_t index, HostReference* value);
} HostListSuite;

/* Reference suite: a reference is a chain of parts, innermost first as put; each part names
 * a class and how one object of it is chosen. Main thread. */
typedef struct HostReferenceSuite {
  uint32_t size;
  /* New empty reference, owned by the caller. */
  HostErr (*make)(HostReference* reference);
  HostErr (*free)(HostReference reference);
  /* Part: the property `key` of what the next part names (class is HOST_CLASS_PROPERTY). */
  HostErr (*putProperty)(HostReference reference, HostClassID desiredClass, HostKeyID key);
  /* Part: the object of desiredClass chosen by an enumeration, e.g. ('Dcmn', 'Ordn', 'Trgt'). */
  HostErr (*putEnumerated)(HostReference reference, HostClassID desiredClass, HostEnumID type,
                           HostEnumID value);
  /* Part: the object of desiredClass with that identifier. */
  HostErr (*putIdentifier)(HostReference reference, HostClassID desiredClass, uint32_t identifier);
  /* Part: the object of desiredClass at a 1-based index. */
  HostErr (*putIndex)(HostReference reference, HostClassID desiredClass, uint32_t index);
  HostErr (*putName)(HostReference reference, HostClassID desiredClass, const char* utf8);
  HostErr (*putClass)(HostReference reference, HostClassID desiredClass);
  /* Form and class of the first part. */
  HostErr (*getForm)(HostReference reference, HostTypeID* form);
  HostErr (*getDesiredClass)(HostReference reference, HostClassID* desiredClass);
} HostReferenceSuite;

/* Called by the host on its main thread for each event a notifier was registered for (and for
 * every event when registered with HOST_EVENT_ALL), also while a plug-in runs a modal loop.
 * descriptor and its contents belong to the host and live for the call only; data is what the
 * plug-in gave at registration. */
typedef void (*HostNotifierProc)(HostEventID event, HostDescriptor descriptor, int32_t options,
                                 void* data);

/* Control suite. Main thread. */
typedef struct HostControlSuite {
  uint32_t size;
  /* Plays an event with its arguments (descriptor may be null). On success *result, when
   * result is not null, receives a new descriptor owned by the caller (the event's answer,
   * possibly empty). Unknown events give HOST_ERR_EVENT_UNKNOWN. */
  HostErr (*play)(HostEventID event, HostDescriptor descriptor, int32_t dialogOptions,
                  HostDescriptor* result);
  /* Reads what the reference names: a new descriptor owned by the caller. A reference whose
   * object does not exist (no document, unknown identifier) gives HOST_ERR_NO_SUCH_OBJECT; a
   * property the object does not have gives HOST_ERR_NO_SUCH_KEY. A property form answers a
   * descriptor holding just that key (or without it, when the object has no value for it). */
  HostErr (*get)(HostDescriptor* result, HostReference reference);
  /* Registers proc for event (or HOST_EVENT_ALL) on behalf of plugin; one registration per
   * plugin and event — registering again replaces proc and data. */
  HostErr (*addNotify)(HostPluginRef plugin, HostEventID event, HostNotifierProc proc, void* data);
  /* Removes that registration; after it returns the proc is not called again. Returns
   * HOST_ERR_PARAM when there was none. */
  HostErr (*removeNotify)(HostPluginRef plugin, HostEventID event);
} HostControlSuite;

#ifdef __cplusplus
}
#endif

#endif /* HOSTSDK_ACTIONS_H */
