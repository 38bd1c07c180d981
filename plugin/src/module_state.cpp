#include "module_state.h"

namespace com::Mirrowdale::Quorvelle {

namespace {
const HostBasicSuite* gBasicSuite = nullptr;
PluginController* gLiveController = nullptr;
}  // namespace

const HostBasicSuite* basicSuite() { return gBasicSuite; }
void setBasicSuite(const HostBasicSuite* suite) { gBasicSuite = suite; }

PluginController* liveController() { return gLiveController; }
void setLiveController(PluginController* controller) { gLiveController = controller; }

}  // namespace com::Mirrowdale::Quorvelle
