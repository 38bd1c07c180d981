// An easel::Host in process with the fixture plug-in loaded, and a way to run test code as
// that plug-in (inside a real entry call, with the suites acquired through the basic suite).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "easel/host.h"
#include "hostsdk/hostsdk.h"

namespace easel::test {

// The fixture plug-in's test controls.
struct FixtureControls {
  void (*reset)() = nullptr;
  void (*on)(const char*, HostErr (*)(const HostPluginMessage*, void*), void*) = nullptr;
  size_t (*eventCount)(HostEventID) = nullptr;
  int (*eventsDuringCall)() = nullptr;
};
const FixtureControls& fixture();

// Every suite of the host, acquired for the length of one plug-in call.
struct Suites {
  const HostBasicSuite* basic = nullptr;
  HostPluginRef ref = nullptr;
  const HostDescriptorSuite* desc = nullptr;
  const HostListSuite* list = nullptr;
  const HostReferenceSuite* ref_ = nullptr;
  const HostControlSuite* control = nullptr;
  const HostHandleSuite* handle = nullptr;
  const HostPropertySuite* property = nullptr;
  const HostMenuBarSuite* menu = nullptr;
};

class HostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Makes the host and loads the fixture plug-in (Startup, then 'Ntfy').
  void start(Faults faults = {});
  // Runs `body` as the fixture plug-in inside a "Run" call made with the automation caller;
  // the suites are acquired before and released after it. Returns what body returned.
  HostErr asPlugin(const std::function<HostErr(Suites&)>& body);
  // Runs `body` inside a "Run" call with only the message (no suites acquired).
  HostErr asPluginBare(const std::function<HostErr(const HostPluginMessage*)>& body);

  std::unique_ptr<Host> host;
  Plugin* plugin = nullptr;
};

}  // namespace easel::test
