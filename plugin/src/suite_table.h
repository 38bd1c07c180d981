// The host suites the plug-in uses, each acquired on first use and held until
// ReleaseAllSuites (at shut-down) or until the plug-in is unloaded.
//
// A suite that cannot be acquired throws HostFailure (the host's code, or 'Parm' when no entry
// call has handed over a basic suite yet); every layer above reports its other failures as
// host codes. Main thread only.
#pragma once

#include <cstdint>

#include "hostsdk/hostsdk.h"

namespace com::Mirrowdale::Quorvelle {

struct HostSuite {
  const void* suite = nullptr;  // null until acquired, null again after release
  int32_t version;
  const char* name;
  HostErr lastError = 0;  // result of the last acquisition attempt

  HostSuite(const char* suiteName, int32_t suiteVersion) : version(suiteVersion), name(suiteName) {}
  HostSuite(const HostSuite&) = delete;
  HostSuite& operator=(const HostSuite&) = delete;
  ~HostSuite();
};

// Makes sure `suite` is set; throws HostFailure when the host refuses.
void EnsureAcquired(HostSuite& record);
// Gives the suite back when it is held; otherwise nothing.
void Release(HostSuite& record);
// Release on every record of the table, in table order.
void ReleaseAllSuites();

// The table's records, in table order.
HostSuite& descriptorSuiteRecord();
HostSuite& controlSuiteRecord();
HostSuite& referenceSuiteRecord();
HostSuite& handleSuiteRecord();
HostSuite& propertySuiteRecord();
HostSuite& menuBarSuiteRecord();

// Each acquires on first use (and so may throw HostFailure).
const HostDescriptorSuite& descriptorSuite();
const HostControlSuite& controlSuite();
const HostReferenceSuite& referenceSuite();
const HostHandleSuite& handleSuite();
const HostPropertySuite& propertySuite();
const HostMenuBarSuite& menuBarSuite();

}  // namespace com::Mirrowdale::Quorvelle
