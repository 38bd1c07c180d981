// Simple facts of the host and its current document, read through the property suite.
// Results are host codes, 0 on success; outputs are written only on success. Each throws
// HostFailure when a suite it needs cannot be acquired.
#pragma once

#include <cstdint>
#include <string>

#include "hostsdk/hostsdk.h"

namespace com::Mirrowdale::Quorvelle {

// The current document's title. With no title handle from the host: 0 and `title` unchanged.
HostErr GetTitleProperty(std::string& title);
HostErr GetDocumentWidthProperty(int32_t& width);
HostErr GetDocumentHeightProperty(int32_t& height);
// The host's version, packed by the host as major << 16 | minor << 8 | fix.
HostErr GetVersionProperty(int32_t& major, int32_t& minor, int32_t& fix);

}  // namespace com::Mirrowdale::Quorvelle
