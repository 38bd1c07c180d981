#include "suite_table.h"

#include <array>

#include "host_failure.h"
#include "module_state.h"

namespace com::Mirrowdale::Quorvelle {

namespace {

// Made when the plug-in is loaded; destroyed, releasing what is still held, in reverse order
// when it is unloaded.
HostSuite gDescriptor{HOST_DESCRIPTOR_SUITE_NAME, HOST_DESCRIPTOR_SUITE_VERSION};
HostSuite gControl{HOST_CONTROL_SUITE_NAME, HOST_CONTROL_SUITE_VERSION};
HostSuite gReference{HOST_REFERENCE_SUITE_NAME, HOST_REFERENCE_SUITE_VERSION};
HostSuite gHandle{HOST_HANDLE_SUITE_NAME, HOST_HANDLE_SUITE_VERSION};
HostSuite gProperty{HOST_PROPERTY_SUITE_NAME, HOST_PROPERTY_SUITE_VERSION};
// The menu bar is reached through a suite of its own; it lives and dies with the others.
HostSuite gMenuBar{HOST_MENUBAR_SUITE_NAME, HOST_MENUBAR_SUITE_VERSION};

const std::array<HostSuite*, 6> kTable = {&gDescriptor, &gControl, &gReference,
                                          &gHandle,     &gProperty, &gMenuBar};

template <typename Suite>
const Suite& acquired(HostSuite& record) {
  EnsureAcquired(record);
  return *static_cast<const Suite*>(record.suite);
}

}  // namespace

HostSuite::~HostSuite() { Release(*this); }

void EnsureAcquired(HostSuite& record) {
  if (record.suite) return;
  const HostBasicSuite* basic = basicSuite();
  if (!basic || !basic->acquireSuite) throw HostFailure(HOST_ERR_PARAM);
  const void* suite = nullptr;
  record.lastError = basic->acquireSuite(record.name, record.version, &suite);
  if (record.lastError != 0) throw HostFailure(record.lastError);
  // Success without a table gives us nothing to call; the acquisition still counts with the
  // host, so it is handed back at once.
  if (!suite) {
    if (basic->releaseSuite) basic->releaseSuite(record.name, record.version);
    record.lastError = HOST_ERR_SUITE_MISSING;
    throw HostFailure(record.lastError);
  }
  record.suite = suite;
}

void Release(HostSuite& record) {
  const HostBasicSuite* basic = basicSuite();
  if (!record.suite || !record.name || !basic || !basic->releaseSuite) return;
  basic->releaseSuite(record.name, record.version);
  record.suite = nullptr;
}

void ReleaseAllSuites() {
  for (HostSuite* record : kTable) Release(*record);
}

HostSuite& descriptorSuiteRecord() { return gDescriptor; }
HostSuite& controlSuiteRecord() { return gControl; }
HostSuite& referenceSuiteRecord() { return gReference; }
HostSuite& handleSuiteRecord() { return gHandle; }
HostSuite& propertySuiteRecord() { return gProperty; }
HostSuite& menuBarSuiteRecord() { return gMenuBar; }

const HostDescriptorSuite& descriptorSuite() { return acquired<HostDescriptorSuite>(gDescriptor); }
const HostControlSuite& controlSuite() { return acquired<HostControlSuite>(gControl); }
const HostReferenceSuite& referenceSuite() { return acquired<HostReferenceSuite>(gReference); }
const HostHandleSuite& handleSuite() { return acquired<HostHandleSuite>(gHandle); }
const HostPropertySuite& propertySuite() { return acquired<HostPropertySuite>(gProperty); }
const HostMenuBarSuite& menuBarSuite() { return acquired<HostMenuBarSuite>(gMenuBar); }

}  // namespace com::Mirrowdale::Quorvelle
