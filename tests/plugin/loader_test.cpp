// Finding, loading and starting the interface module inside the plug-in's package, with
// stand-in modules that each fail one way.
#include <gtest/gtest.h>

#include "plugin_test_support.h"

namespace {

using plugintest::PluginHost;

TEST(PluginLoader, GoodModuleStartsOnceAndIsShownPerCall) {
  PluginHost p("good");
  EXPECT_EQ(p.calls(), nullptr) << "the module is loaded on first need only";
  EXPECT_EQ(p.doIt(), 0);
  EXPECT_EQ(p.doIt(), 0);
  EXPECT_EQ(p.about(), 0);
  FixtureCalls* calls = p.calls();
  ASSERT_NE(calls, nullptr);
  EXPECT_EQ(calls->entry, 1);
  EXPECT_EQ(calls->setPluginController, 1);
  EXPECT_NE(calls->controller, nullptr);
  EXPECT_EQ(calls->showWindow, 2);
  EXPECT_EQ(calls->showAboutBox, 1);
  EXPECT_TRUE(p.shutDownAndReport().clean());
  EXPECT_EQ(calls->setPluginController, 2);
  EXPECT_EQ(calls->controller, nullptr);
}

TEST(PluginLoader, AboutAsTheFirstCallLoadsTheModule) {
  PluginHost p("good");
  EXPECT_EQ(p.about(), 0);
  ASSERT_NE(p.calls(), nullptr);
  EXPECT_EQ(p.calls()->setPluginController, 1);
  EXPECT_EQ(p.calls()->showAboutBox, 1);
  EXPECT_EQ(p.calls()->showWindow, 0);
}

struct BrokenModule {
  const char* fixture;
  bool moduleLoads;  // the module's code is in the process afterwards
  bool hasEntry;     // its entry runs on every attempt
};

void PrintTo(const BrokenModule& m, std::ostream* os) { *os << m.fixture; }

class PluginLoaderFailure : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(PluginLoaderFailure, DoItShowsNothingAnswersZeroAndTriesAgain) {
  const BrokenModule& m = GetParam();
  PluginHost p(m.fixture);
  ASSERT_EQ(p.startupResult(), 0);
  EXPECT_EQ(p.doIt(), 0);
  EXPECT_EQ(p.doIt(), 0);
  EXPECT_EQ(p.about(), 0);

  FixtureCalls* calls = p.calls();
  if (!m.moduleLoads) {
    EXPECT_EQ(calls, nullptr);
  } else {
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->entry, m.hasEntry ? 3 : 0) << "each request starts over";
    // A refused start means the table is never used, whatever the entry wrote into it.
    EXPECT_EQ(calls->setPluginController, 0);
    EXPECT_EQ(calls->showWindow, 0);
    EXPECT_EQ(calls->showAboutBox, 0);
  }
  // The host carries on: the plug-in still answers and shuts down cleanly.
  EXPECT_EQ(p.host().notifierCount(), 1);
  EXPECT_TRUE(p.host().problems().empty()) << p.host().problems().front();
  const easel::LeakReport report = p.shutDownAndReport();
  EXPECT_TRUE(report.clean()) << report.text();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, PluginLoaderFailure,
    ::testing::Values(BrokenModule{"missing", false, false},
                      BrokenModule{"not_loadable", false, false},
                      BrokenModule{"no_entry", true, false},
                      BrokenModule{"throws", true, true},
                      BrokenModule{"no_appkit", true, true},
                      BrokenModule{"empty_word", true, true}),
    [](const ::testing::TestParamInfo<BrokenModule>& info) { return std::string(info.param.fixture); });

}  // namespace
