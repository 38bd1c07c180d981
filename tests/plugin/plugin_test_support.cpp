#include "plugin_test_support.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "test_support.h"

namespace plugintest {

std::filesystem::path fixturePackage(const std::string& name) {
  return std::filesystem::path(PLUGIN_FIXTURE_ROOT) / name / "Quorvelle.plugin";
}

std::filesystem::path fixtureModuleLibrary(const std::string& name) {
  return fixturePackage(name) / "Contents/Resources/QuorvelleUI.bundle/Contents/Linux/libQuorvelleUI.so";
}

FixtureCalls* loadedModuleCalls(const std::string& name) {
  void* handle = dlopen(fixtureModuleLibrary(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  auto proc = reinterpret_cast<FixtureCallsProc>(dlsym(handle, "fixtureCalls"));
  dlclose(handle);  // drops only the reference taken just now
  return proc ? proc() : nullptr;
}

PluginHost::PluginHost(const std::string& fixture, easel::Faults faults,
                       const std::function<void(easel::Host&)>& beforeLoad)
    : fixture_(fixture) {
  easel::HostOptions options;
  options.pluginsDir = quorvelle::test::makeTempDir("plug-ins");
  options.faults = std::move(faults);
  host_ = std::make_unique<easel::Host>(std::move(options));
  if (beforeLoad) beforeLoad(*host_);
  auto loaded = host_->loadPlugin(fixturePackage(fixture));
  if (!loaded) throw std::runtime_error("cannot load the fixture package: " + loaded.status().message);
  plugin_ = loaded.value();
  startupResult_ = plugin_->startupResult();
}

PluginHost::~PluginHost() = default;

int32_t PluginHost::call(const std::string& caller, const std::string& selector) {
  return host_->call(*plugin_, caller, selector);
}

easel::LeakReport PluginHost::shutDownAndReport() {
  host_->shutdown();
  return host_->leakReport();
}

}  // namespace plugintest
