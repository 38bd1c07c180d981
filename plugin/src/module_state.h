// State the loaded plug-in keeps between entry calls: the host's basic suite (refreshed by
// every entry call) and the single live controller. Main thread only.
#pragma once

#include "hostsdk/basic.h"

namespace com::Mirrowdale::Quorvelle {

class PluginController;

const HostBasicSuite* basicSuite();
void setBasicSuite(const HostBasicSuite* suite);

// The controller made by a successful "Startup", or null. Host callbacks compare the data
// they were registered with against it, so a late call never reaches a destroyed controller.
PluginController* liveController();
void setLiveController(PluginController* controller);

}  // namespace com::Mirrowdale::Quorvelle
