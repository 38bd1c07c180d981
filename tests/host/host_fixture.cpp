/*
 * Loads the fixture plug-in library once to reach its test controls, and supplies the HostTest
 * base that the host suites derive from. HostTest keeps one QApplication for the whole program,
 * resets the fixture before and after each test, and builds a Host with the fixture plug-in loaded
 * when a test calls start(). asPlugin wraps asPluginBare, which briefly points the plug-in's "Run"
 * selector at test code, makes a real entry call through the host with the automation caller, and
 * then clears the handler. start() must run before either helper, since both use host and plugin.
 */
#include "host_fixture.h"

#include <dlfcn.h>

#include <QApplication>

namespace easel::test {

const FixtureControls& fixture() {
  // The static local is initialised once, on first use. dlopen of the path the host also loads
  // returns the same loaded library, so these controls act on the host's copy of the plug-in. On
  // failure every pointer stays null, which SetUp reports along with dlerror().
  static FixtureControls controls = [] {
    FixtureControls c;
    void* dl = dlopen(EASEL_FIXTURE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!dl) return c;
    c.reset = reinterpret_cast<void (*)()>(dlsym(dl, "fixture_reset"));
    c.on = reinterpret_cast<decltype(c.on)>(dlsym(dl, "fixture_on"));
    c.eventCount = reinterpret_cast<decltype(c.eventCount)>(dlsym(dl, "fixture_event_count"));
    c.eventsDuringCall = reinterpret_cast<decltype(c.eventsDuringCall)>(dlsym(dl, "fixture_events_during_call"));
    return c;
  }();
  return controls;
}

void HostTest::SetUpTestSuite() {
  // argc and argv are static because QApplication keeps referring to them for as long as it lives.
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "host_suites_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole program
  }
}

void HostTest::SetUp() {
  // Resetting before each test stops handlers and counts from an earlier test leaking into this
  // one.
  ASSERT_NE(fixture().reset, nullptr) << dlerror();
  fixture().reset();
}

void HostTest::TearDown() {
  // The host, and with it its plug-in calls, goes before the fixture's state is reset.
  host.reset();
  fixture().reset();
}

// A failed ASSERT here returns only from start, leaving plugin null for the calling test.
void HostTest::start(Faults faults) {
  HostOptions options;
  options.faults = std::move(faults);
  host = std::make_unique<Host>(options);
  auto loaded = host->loadPlugin(EASEL_FIXTURE_PLUGIN);
  ASSERT_TRUE(loaded) << loaded.status().message;
  plugin = loaded.value();
}

namespace {
// Casts the data pointer back to the std::function asPluginBare registered and calls it with the
// message.
HostErr runBare(const HostPluginMessage* m, void* data) {
  return (*static_cast<const std::function<HostErr(const HostPluginMessage*)>*>(data))(m);
}
}  // namespace

HostErr HostTest::asPluginBare(const std::function<HostErr(const HostPluginMessage*)>& body) {
  // The handler refers to `body` by address; `body` outlives it because the handler is cleared as
  // soon as the call returns. const_cast is needed because `on` takes a non-const void pointer.
  fixture().on("Run", runBare, const_cast<void*>(static_cast<const void*>(&body)));
  const HostErr result = host->call(*plugin, kAutomationCaller, "Run");
  fixture().on("Run", nullptr, nullptr);
  return result;
}

HostErr HostTest::asPlugin(const std::function<HostErr(Suites&)>& body) {
  return asPluginBare([&](const HostPluginMessage* m) -> HostErr {
    Suites s;
    s.basic = m->basicSuite;
    s.ref = m->pluginRef;
    const void* p = nullptr;
    // `get` clears `p` before each acquire, so a failed acquire leaves null and is also flagged
    // through EXPECT with the suite's name.
    auto get = [&](const char* name, int32_t version) {
      p = nullptr;
      EXPECT_EQ(s.basic->acquireSuite(name, version, &p), 0) << name;
      return p;
    };
    s.desc = static_cast<const HostDescriptorSuite*>(get(HOST_DESCRIPTOR_SUITE_NAME, HOST_DESCRIPTOR_SUITE_VERSION));
    s.list = static_cast<const HostListSuite*>(get(HOST_LIST_SUITE_NAME, HOST_LIST_SUITE_VERSION));
    s.ref_ = static_cast<const HostReferenceSuite*>(get(HOST_REFERENCE_SUITE_NAME, HOST_REFERENCE_SUITE_VERSION));
    s.control = static_cast<const HostControlSuite*>(get(HOST_CONTROL_SUITE_NAME, HOST_CONTROL_SUITE_VERSION));
    s.handle = static_cast<const HostHandleSuite*>(get(HOST_HANDLE_SUITE_NAME, HOST_HANDLE_SUITE_VERSION));
    s.property = static_cast<const HostPropertySuite*>(get(HOST_PROPERTY_SUITE_NAME, HOST_PROPERTY_SUITE_VERSION));
    s.menu = static_cast<const HostMenuBarSuite*>(get(HOST_MENUBAR_SUITE_NAME, HOST_MENUBAR_SUITE_VERSION));
    // When any suite is missing the body is not run, and HOST_ERR_SUITE_MISSING comes back
    // instead.
    if (!s.desc || !s.list || !s.ref_ || !s.control || !s.handle || !s.property || !s.menu) return HOST_ERR_SUITE_MISSING;
    const HostErr result = body(s);
    s.basic->releaseSuite(HOST_DESCRIPTOR_SUITE_NAME, HOST_DESCRIPTOR_SUITE_VERSION);
    s.basic->releaseSuite(HOST_LIST_SUITE_NAME, HOST_LIST_SUITE_VERSION);
    s.basic->releaseSuite(HOST_REFERENCE_SUITE_NAME, HOST_REFERENCE_SUITE_VERSION);
    s.basic->releaseSuite(HOST_CONTROL_SUITE_NAME, HOST_CONTROL_SUITE_VERSION);
    s.basic->releaseSuite(HOST_HANDLE_SUITE_NAME, HOST_HANDLE_SUITE_VERSION);
    s.basic->releaseSuite(HOST_PROPERTY_SUITE_NAME, HOST_PROPERTY_SUITE_VERSION);
    s.basic->releaseSuite(HOST_MENUBAR_SUITE_NAME, HOST_MENUBAR_SUITE_VERSION);
    return result;
  });
}

}  // namespace easel::test
