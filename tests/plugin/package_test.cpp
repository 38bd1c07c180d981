// The package the build lays out is what easel installs and loads.
#include <gtest/gtest.h>

#include "easel/host.h"
#include "quorvelle/cf/bundle.h"
#include "test_support.h"

namespace {

TEST(PluginPackage, NamesItsLibraryAndIdentifierAndStartsInEasel) {
  auto bundle = quorvelle::cf::Bundle::create(PLUGIN_PACKAGE);
  ASSERT_TRUE(bundle.ok()) << bundle.message();
  EXPECT_EQ(bundle.value()->infoError(), "");
  EXPECT_EQ(bundle.value()->identifier(), "com.Mirrowdale.Quorvelle2");
  const auto library = bundle.value()->executablePath();
  ASSERT_TRUE(library.has_value());
  EXPECT_EQ(library->filename(), "libQuorvelle.so");
  EXPECT_TRUE(std::filesystem::is_regular_file(*library));
  EXPECT_TRUE(std::filesystem::is_directory(bundle.value()->resourcesPath()));

  easel::HostOptions options;
  options.pluginsDir = quorvelle::test::makeTempDir("plug-ins");
  easel::Host host(options);
  auto plugin = host.loadPlugin(PLUGIN_PACKAGE);
  ASSERT_TRUE(plugin.ok()) << plugin.status().message;
  EXPECT_EQ(plugin.value()->name(), "Quorvelle");
  EXPECT_EQ(plugin.value()->startupResult(), 0);
  EXPECT_NE(host.menuBar().topLevelMenuTitled("Mirrowdale"), nullptr);
  host.shutdown();
  const easel::LeakReport report = host.leakReport();
  EXPECT_TRUE(report.clean()) << report.text();
}

}  // namespace
