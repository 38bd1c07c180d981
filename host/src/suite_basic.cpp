// The basic suite (suite acquisition and release, string equality) and the UIHooks suite.
#include <QApplication>
#include <QWidget>
#include <cstring>

#include "host_impl.h"

namespace easel {

namespace {

struct OfferedSuite {
  const char* name;
  int32_t version;
  const void* (*table)();
};

const void* descriptorTable() { return descriptorSuite(); }
const void* listTable() { return listSuite(); }
const void* referenceTable() { return referenceSuite(); }
const void* controlTable() { return controlSuite(); }
const void* handleTable() { return handleSuite(); }
const void* propertyTable() { return propertySuite(); }
const void* uiHooksTable() { return uiHooksSuite(); }
const void* menuBarTable() { return menuBarSuite(); }

constexpr OfferedSuite kOffered[] = {
    {HOST_DESCRIPTOR_SUITE_NAME, HOST_DESCRIPTOR_SUITE_VERSION, descriptorTable},
    {HOST_LIST_SUITE_NAME, HOST_LIST_SUITE_VERSION, listTable},
    {HOST_REFERENCE_SUITE_NAME, HOST_REFERENCE_SUITE_VERSION, referenceTable},
    {HOST_CONTROL_SUITE_NAME, HOST_CONTROL_SUITE_VERSION, controlTable},
    {HOST_HANDLE_SUITE_NAME, HOST_HANDLE_SUITE_VERSION, handleTable},
    {HOST_PROPERTY_SUITE_NAME, HOST_PROPERTY_SUITE_VERSION, propertyTable},
    {HOST_UIHOOKS_SUITE_NAME, HOST_UIHOOKS_SUITE_VERSION, uiHooksTable},
    {HOST_MENUBAR_SUITE_NAME, HOST_MENUBAR_SUITE_VERSION, menuBarTable},
};

std::string key(const char* name, int32_t version) { return std::string(name) + " v" + std::to_string(version); }

HostErr acquireSuite(const char* name, int32_t version, const void** suite) {
  Host::Impl* host = hostImpl();
  if (!host || !name || !suite) return HOST_ERR_PARAM;
  const Faults& faults = host->options.faults;
  if (faults.missingSuites.count(name) ||
      (faults.missingUIHooks && std::strcmp(name, HOST_UIHOOKS_SUITE_NAME) == 0))
    return HOST_ERR_SUITE_MISSING;
  if (auto it = faults.failingAcquisitions.find(name); it != faults.failingAcquisitions.end())
    return it->second;
  bool known = false;
  for (const OfferedSuite& offered : kOffered) {
    if (std::strcmp(offered.name, name) != 0) continue;
    known = true;
    if (offered.version != version) continue;
    *suite = offered.table();
    ++host->suiteBalance[key(name, version)];
    return HOST_NO_ERR;
  }
  return known ? HOST_ERR_SUITE_VERSION : HOST_ERR_SUITE_MISSING;
}

HostErr releaseSuite(const char* name, int32_t version) {
  Host::Impl* host = hostImpl();
  if (!host || !name) return HOST_ERR_PARAM;
  const std::string k = key(name, version);
  auto it = host->suiteBalance.find(k);
  if (it == host->suiteBalance.end() || it->second <= 0) {
    ++host->suiteOverReleases[k];
    return HOST_ERR_SUITE_NOT_HELD;
  }
  --it->second;
  return HOST_NO_ERR;
}

HostBool isEqual(const char* a, const char* b) {
  if (!a || !b) return a == b ? HOST_TRUE : HOST_FALSE;
  return std::strcmp(a, b) == 0 ? HOST_TRUE : HOST_FALSE;
}

const HostBasicSuite kBasic = {sizeof(HostBasicSuite), acquireSuite, releaseSuite, isEqual};

uintptr_t mainWindow() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isWindow() && w->objectName() == QStringLiteral("easelMainWindow")) return static_cast<uintptr_t>(w->winId());
  return 0;
}

void processEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

const HostUIHooksSuite kUIHooks = {sizeof(HostUIHooksSuite), mainWindow, processEvents};

}  // namespace

const HostBasicSuite* basicSuite() { return &kBasic; }
const HostUIHooksSuite* uiHooksSuite() { return &kUIHooks; }

}  // namespace easel
