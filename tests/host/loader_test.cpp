// Loading plug-ins from a folder: packages, bare libraries, and the ones that fail.
#include <filesystem>
#include <fstream>

#include "host_fixture.h"
#include "test_support.h"

namespace easel::test {
namespace {

namespace fs = std::filesystem;

class HostLoader : public HostTest {
 protected:
  // A package around a copy of the fixture library (its own copy: its own state).
  static fs::path makePackage(const fs::path& folder, const std::string& name, const char* library,
                              bool withInfo = true) {
    // Lays out Name.plugin/Contents/Linux/libName.so. The Info.plist gives identifier "test.Name",
    // display name "Name Tool" and the executable's file name; with withInfo false no plist is
    // written.
    const fs::path package = folder / (name + ".plugin");
    fs::create_directories(package / "Contents" / "Linux");
    fs::copy_file(library, package / "Contents" / "Linux" / ("lib" + name + ".so"));
    if (withInfo) {
      std::ofstream info(package / "Contents" / "Info.plist");
      info << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\"><dict>\n"
              "<key>CFBundleIdentifier</key><string>test."
           << name << "</string>\n<key>CFBundleName</key><string>" << name
           << " Tool</string>\n<key>CFBundleExecutable</key><string>lib" << name << ".so</string>\n</dict></plist>\n";
    }
    return package;
  }
};

TEST_F(HostLoader, LoadsPackagesAndBareLibrariesAndReportsTheRest) {
  // Alpha is complete, NoInfo lacks its plist, and NoEntry wraps a library that the report later
  // flags for AutoPluginMain. bare.so is a copied library, garbage.so is text, and readme.txt is
  // expected to be skipped without a problem.
  const fs::path folder = quorvelle::test::makeTempDir("plugins");
  makePackage(folder, "Alpha", EASEL_FIXTURE_PLUGIN);
  makePackage(folder, "NoInfo", EASEL_FIXTURE_PLUGIN, false);
  makePackage(folder, "NoEntry", EASEL_NO_ENTRY_PLUGIN);
  fs::copy_file(EASEL_FIXTURE_PLUGIN, folder / "bare.so");
  std::ofstream(folder / "garbage.so") << "not a library";
  std::ofstream(folder / "readme.txt") << "ignored";

  HostOptions options;
  options.pluginsDir = folder;
  Host h(options);
  const LoadReport report = h.loadPlugins();
  ASSERT_EQ(report.loaded.size(), 2u);
  // A package takes its name from CFBundleName; a bare library takes its file stem.
  EXPECT_EQ(report.loaded[0]->name(), "Alpha Tool");
  EXPECT_EQ(report.loaded[0]->library(), folder / "Alpha.plugin" / "Contents" / "Linux" / "libAlpha.so");
  EXPECT_EQ(report.loaded[1]->name(), "bare");
  for (Plugin* p : report.loaded) EXPECT_EQ(p->startupResult(), 0);
  ASSERT_EQ(report.problems.size(), 3u);
  // In name order: NoEntry.plugin, NoInfo.plugin, garbage.so.
  EXPECT_NE(report.problems[0].message.find("AutoPluginMain"), std::string::npos) << report.problems[0].message;
  EXPECT_NE(report.problems[1].message.find("names no library"), std::string::npos) << report.problems[1].message;
  EXPECT_NE(report.problems[2].message.find("cannot load"), std::string::npos) << report.problems[2].message;

  // Life cycle: Startup went with the interface caller; Shutdown reaches each one once.
  h.shutdown();
  h.shutdown();
  int shutdowns = 0;
  for (const CallRecord& call : h.callLog()) {
    EXPECT_EQ(call.caller, kInterfaceCaller);
    if (call.selector == HOST_SELECTOR_SHUTDOWN) ++shutdowns;
  }
  EXPECT_EQ(shutdowns, 2);
  // A plug-in that has been shut down answers HOST_ERR_PARAM to a new call.
  EXPECT_EQ(h.call(*report.loaded[0], kAutomationCaller, HOST_SELECTOR_DO_IT), HOST_ERR_PARAM);  // shut down
  EXPECT_TRUE(h.leakReport().clean()) << h.leakReport().text();
}

TEST_F(HostLoader, MissingFolderIsEmptyAndTheSameLibraryLoadsOnce) {
  HostOptions options;
  options.pluginsDir = quorvelle::test::makeTempDir("none") / "absent";
  Host h(options);
  const LoadReport report = h.loadPlugins();
  EXPECT_TRUE(report.loaded.empty());
  EXPECT_TRUE(report.problems.empty());
  // The first load of a library succeeds; loading the same library a second time fails.
  ASSERT_TRUE(h.loadPlugin(EASEL_FIXTURE_PLUGIN));
  EXPECT_FALSE(h.loadPlugin(EASEL_FIXTURE_PLUGIN));
}

TEST_F(HostLoader, MissingUIHooksMakesStartupFailAndTheHostGoesOn) {
  Faults faults;
  faults.missingUIHooks = true;
  // With the missingUIHooks fault, Startup answers HOST_ERR_SUITE_MISSING, the host records a
  // problem, and no notifier is registered.
  start(faults);
  EXPECT_EQ(plugin->startupResult(), HOST_ERR_SUITE_MISSING);
  ASSERT_FALSE(host->problems().empty());
  EXPECT_NE(host->problems().back().find("Startup answered"), std::string::npos);
  EXPECT_EQ(host->notifierCount(), 0);
  // The host still calls it (the plug-in decides what an unstarted call means).
  EXPECT_EQ(host->call(*plugin, kAutomationCaller, HOST_SELECTOR_DO_IT), 0);
}

TEST_F(HostLoader, MessageRecordCarriesAStableReferenceAndKeepsGlobals) {
  start();
  HostPluginRef first = nullptr;
  // The first call keeps the plug-in reference and writes a globals pointer into the message. The
  // second call must see the same reference and the same globals.
  asPluginBare([&](const HostPluginMessage* m) -> HostErr {
    first = m->pluginRef;
    EXPECT_EQ(m->size, sizeof(HostPluginMessage));
    const_cast<HostPluginMessage*>(m)->globals = &first;
    return 0;
  });
  asPluginBare([&](const HostPluginMessage* m) -> HostErr {
    EXPECT_EQ(m->pluginRef, first);
    EXPECT_EQ(m->globals, &first);
    return 0;
  });
  EXPECT_NE(first, nullptr);
}

}  // namespace
}  // namespace easel::test
