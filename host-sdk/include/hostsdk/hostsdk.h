/* Everything of the host's plug-in interface in one include. */
#ifndef HOSTSDK_HOSTSDK_H
#define HOSTSDK_HOSTSDK_H

#include "hostsdk/actions.h"
#include "hostsdk/basic.h"
#include "hostsdk/entry.h"
#include "hostsdk/errors.h"
#include "hostsdk/fourcc.h"
#include "hostsdk/handles.h"
#include "hostsdk/menubar.h"
#include "hostsdk/properties.h"
#include "hostsdk/types.h"
#include "hostsdk/uihooks.h"

#endif /* HOSTSDK_HOSTSDK_H */
