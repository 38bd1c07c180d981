// The real package in the real host: "Do It" shows the upload window in its modal loop and
// Cancel returns from the call; "About" shows the about box until it is closed.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "easel/host.h"
#include "quorvelle/appkit/modal.h"
#include "test_support.h"
#include "window_fixture.h"

namespace {

TEST(ModuleInHost, DoItShowsTheWindowModallyAndCancelReturnsAboutBoxToo) {
  ui_test::application();
  easel::HostOptions options;
  options.pluginsDir = quorvelle::test::makeTempDir("plug-ins");
  easel::Host host(options);
  auto plugin = host.loadPlugin(PLUGIN_PACKAGE);
  ASSERT_TRUE(plugin.ok()) << plugin.status().message;
  easel::NewDocumentSpec spec;
  spec.width = 64;
  spec.height = 48;
  ASSERT_TRUE(host.documents().create(spec).ok());

  int depthWhileShown = -1;
  window_test::whenFound([] { return window_test::visibleWindow(QStringLiteral("uploadWindow")); },
                         [&](QWidget* window) {
                           depthWhileShown = quorvelle::appkit::Modal::depth();
                           ui_test::pressButton(window, "cancelButton");
                         });
  EXPECT_EQ(host.call(*plugin.value(), easel::kAutomationCaller, "Do It"), 0);
  EXPECT_EQ(depthWhileShown, 1);
  EXPECT_EQ(window_test::visibleWindow(QStringLiteral("uploadWindow")), nullptr);
  EXPECT_EQ(quorvelle::appkit::Modal::depth(), 0);

  bool aboutShown = false;
  window_test::whenFound([] { return window_test::visibleWindow(QStringLiteral("_aboutBoxWindow")); },
                         [&](QWidget* about) {
                           aboutShown = true;
                           ui_test::pressButton(about, "aboutCloseButton");
                         });
  EXPECT_EQ(host.call(*plugin.value(), easel::kInterfaceCaller, "About"), 0);
  EXPECT_TRUE(aboutShown);
  EXPECT_EQ(quorvelle::appkit::Modal::depth(), 0);

  host.shutdown();
  EXPECT_TRUE(host.leakReport().clean()) << host.leakReport().text();
}

}  // namespace
