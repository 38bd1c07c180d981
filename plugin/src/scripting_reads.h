// Reads of the host's objects through its scripting model: a reference names the object (the
// current one of a class, or the one with an identifier) and optionally one of its keys; the
// host answers a descriptor, from which the key is read by type. Results are host codes, 0 on
// success; outputs are written only on success. Each throws HostFailure when a suite it needs
// cannot be acquired.
#pragma once

#include "descriptor_value.h"

namespace com::Mirrowdale::Quorvelle {

// `key` of the host's current object of `classCode` (e.g. 'Dcmn', 'DocI'). With key 0, `out`
// must be DescriptorOut::descriptor and receives the whole object, owned by the caller.
HostErr GetTargetProperty(HostClassID classCode, HostKeyID key, const DescriptorOut& out);

// `key` of the object of `classCode` with that identifier.
HostErr GetPropertyByIdentifier(uint32_t identifier, HostClassID classCode, HostKeyID key,
                                const DescriptorOut& out);

}  // namespace com::Mirrowdale::Quorvelle
