// Bundles laid out by the tests themselves, with a fixture library inside, loaded for real.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "package_fixture.h"
#include "quorvelle/cf/bundle.h"
#include "quorvelle/cf/resource_types.h"
#include "test_support.h"

namespace quorvelle::cf {
namespace {

namespace fs = std::filesystem;
using namespace quorvelle::cf::test;

using IntFunction = int (*)();

// function must be the address of a function taking no arguments and returning int, since it is
// called through that type.
int call(void* function) { return reinterpret_cast<IntFunction>(function)(); }

// Outer.plugin with the fixture library, and Inner.bundle (its own copy of the library)
// nested in its resources.
struct PluginPackage {
  // Package folder holding the fixture library under Contents/Linux.
  fs::path outer;
  // Second package placed under the outer package's Contents/Resources, so it is found through
  // resource lookup.
  fs::path inner;
};

// Each call uses a new temporary folder, and the tag keeps identifiers distinct across tests. This
// matters because once a library is loaded its bundle stays registered by identifier for the rest
// of the process.
PluginPackage makePluginPackage(const std::string& tag) {
  const fs::path root = quorvelle::test::makeTempDir("bundle");
  PluginPackage p;
  p.outer = layOutPackage(root, "Outer.plugin", "org.example.outer." + tag, fixtureModule(), "2.5");
  p.inner = layOutPackage(p.outer / "Contents" / "Resources", "Inner.bundle",
                          "org.example.inner." + tag, fixtureModule());
  return p;
}

TEST(CfBundle, PackageOfALibraryByLayout) {
  struct Row {
    const char* library;
    const char* package;  // nullptr: not inside a package
  };
  // A package is recognised only when the library sits directly in <package>/Contents/Linux. A
  // nested bundle gives the innermost package, and ".." is normalised before matching. A library
  // in Resources, a path missing Contents, a package that would be the file-system root, or a path
  // ending in a slash gives none.
  const Row rows[] = {
      {"/opt/X.plugin/Contents/Linux/libX.so", "/opt/X.plugin"},
      {"/opt/X.plugin/Contents/Resources/UI.bundle/Contents/Linux/libUI.so",
       "/opt/X.plugin/Contents/Resources/UI.bundle"},
      {"/opt/X.plugin/Contents/Linux/../Linux/libX.so", "/opt/X.plugin"},
      {"/usr/lib/x86_64-linux-gnu/libc.so.6", nullptr},
      {"/opt/X.plugin/Contents/Resources/libX.so", nullptr},
      {"/opt/X.plugin/Linux/libX.so", nullptr},
      {"/Contents/Linux/libX.so", nullptr},
      {"/opt/X.plugin/Contents/Linux/", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.library);
    const std::optional<fs::path> package = Bundle::packageOfLibrary(row.library);
    if (row.package)
      EXPECT_EQ(package, fs::path(row.package));
    else
      EXPECT_EQ(package, std::nullopt);
  }
}

TEST(CfBundle, InfoPlistIsRead) {
  const PluginPackage p = makePluginPackage("info");
  Result<std::shared_ptr<Bundle>> bundle = Bundle::create(p.outer);
  ASSERT_TRUE(bundle) << bundle.message();
  const Bundle& b = *bundle.value();
  EXPECT_EQ(b.identifier(), "org.example.outer.info");
  EXPECT_EQ(b.executableName(), fixtureModule().filename().string());
  EXPECT_EQ(b.version(), "2.5");
  EXPECT_EQ(b.infoString("CFBundleVersion"), "2.5");
  EXPECT_EQ(b.infoString("NoSuchKey"), std::nullopt);
  EXPECT_EQ(b.infoError(), "");
  // The expected path starts from fs::canonical(p.outer), so the bundle keeps its location in
  // canonical form even if the temporary folder is reached through a link.
  EXPECT_EQ(b.executablePath(),
            fs::canonical(p.outer) / "Contents" / "Linux" / fixtureModule().filename());
}

TEST(CfBundle, SameFolderGivesTheSameObject) {
  const PluginPackage p = makePluginPackage("same");
  const fs::path link = p.outer.parent_path() / "Link.plugin";
  fs::create_directory_symlink(p.outer, link);
  Result<std::shared_ptr<Bundle>> a = Bundle::create(p.outer);
  Result<std::shared_ptr<Bundle>> b = Bundle::create(link);
  Result<std::shared_ptr<Bundle>> c = Bundle::create(p.outer.string() + "/");
  ASSERT_TRUE(a && b && c);
  // A symbolic link and a trailing slash lead to the same shared object, so bundles are shared by
  // their canonical folder and not by the spelling of the path.
  EXPECT_EQ(a.value(), b.value());
  EXPECT_EQ(a.value(), c.value());

  // A missing path, a plain file and an empty path are all refused with dirNFErr rather than
  // giving a bundle.
  EXPECT_EQ(Bundle::create(p.outer / "missing").code(), err::dirNFErr);
  EXPECT_EQ(Bundle::create(p.outer / "Contents" / "Info.plist").code(), err::dirNFErr);
  EXPECT_EQ(Bundle::create("").code(), err::dirNFErr);
}

TEST(CfBundle, ResourceLookupByNameAndType) {
  const PluginPackage p = makePluginPackage("resources");
  const fs::path res = p.outer / "Contents" / "Resources";
  fs::create_directories(res / "QuorvelleUI.nib");
  writeFile(res / "QuorvelleUI.nib" / "MainWindow.ui", "<ui/>");
  writeFile(res / "Defaults.plist", "<plist/>");
  writeFile(res / "icon.icns", "icns");
  writeFile(res / "QuorvelleHelp.pdf", "%PDF");
  writeFile(res / "Localizable.qm", "qm");
  writeFile(res / "notes.txt", "txt");
  // A plain file named like a bundle and a folder named like a pdf let the rows check that each
  // type's kind (file or folder) is enforced, not just its extension.
  writeFile(res / "Fake.bundle", "a file, not a package");
  fs::create_directories(res / "Folder.pdf");
  Result<std::shared_ptr<Bundle>> bundle = Bundle::create(p.outer);
  ASSERT_TRUE(bundle);
  const fs::path canonicalRes = fs::canonical(res);

  struct Row {
    const char* name;
    const char* type;
    const char* expected;  // file name under Resources, or nullptr for none
  };
  // With a type, the name gets the table's extension for that type appended ("strings" maps to
  // .qm); a type not in the table is used as its own extension. With an empty type, the name must
  // match exactly. Results are never outside Resources.
  const Row rows[] = {
      {"Inner", "bundle", "Inner.bundle"},
      {"QuorvelleUI", "nib", "QuorvelleUI.nib"},
      {"Defaults", "plist", "Defaults.plist"},
      {"icon", "icns", "icon.icns"},
      {"QuorvelleHelp", "pdf", "QuorvelleHelp.pdf"},
      {"Localizable", "strings", "Localizable.qm"},
      {"QuorvelleHelp.pdf", "", "QuorvelleHelp.pdf"},  // exact name, no type
      {"QuorvelleUI.nib", "", "QuorvelleUI.nib"},
      {"notes", "txt", "notes.txt"},  // a type outside the table: its own extension
      {"Missing", "plist", nullptr},
      {"Defaults", "", nullptr},            // no type means the exact name
      {"Fake", "bundle", nullptr},          // a bundle must be a folder
      {"Folder", "pdf", nullptr},           // a pdf must be a file
      {"QuorvelleUI.nib", "nib", nullptr},  // the type is always appended
      {"../Info", "plist", nullptr},        // never outside Resources
      {"..", "", nullptr},
      {"Defaults", "/plist", nullptr},
      {"", "plist", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " / " + row.type);
    const std::optional<fs::path> found = bundle.value()->resourcePath(row.name, row.type);
    if (!row.expected) {
      EXPECT_EQ(found, std::nullopt);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, canonicalRes / row.expected);
  }
  // Every row of the type table is reachable.
  for (const ResourceType& t : kResourceTypes) {
    SCOPED_TRACE(t.type);
    const fs::path made = res / ("Sample." + std::string(t.extension));
    if (t.kind == ResourceKind::Folder)
      fs::create_directories(made);
    else
      writeFile(made, "x");
    EXPECT_EQ(bundle.value()->resourcePath("Sample", t.type), canonicalRes / made.filename());
  }
}

TEST(CfBundle, NestedBundleCodeLoadsOnceAndExportsFunctions) {
  const PluginPackage p = makePluginPackage("nested");
  Result<std::shared_ptr<Bundle>> outer = Bundle::create(p.outer);
  ASSERT_TRUE(outer);
  const std::optional<fs::path> innerPath = outer.value()->resourcePath("Inner", "bundle");
  ASSERT_TRUE(innerPath);
  Result<std::shared_ptr<Bundle>> inner = Bundle::create(*innerPath);
  ASSERT_TRUE(inner) << inner.message();
  Bundle& b = *inner.value();
  EXPECT_EQ(b.identifier(), "org.example.inner.nested");

  // Creating a bundle does not load its library; loading happens only on request.
  EXPECT_FALSE(b.isLoaded());
  ASSERT_TRUE(b.loadExecutable()) << b.loadError();
  EXPECT_TRUE(b.isLoaded());
  EXPECT_EQ(b.loadError(), "");
  void* answer = b.functionNamed("cfFixtureAnswer");
  void* loads = b.functionNamed("cfFixtureLoadCount");
  ASSERT_NE(answer, nullptr);
  ASSERT_NE(loads, nullptr);
  EXPECT_EQ(call(answer), 42);
  // The fixture counts how many times its library has been initialised, so 1 shows that this load
  // ran the initialiser exactly once.
  EXPECT_EQ(call(loads), 1);

  // Already loaded: true again, and the library's initialiser does not run again, also
  // through a new bundle object request for the same folder.
  EXPECT_TRUE(b.loadExecutable());
  // Asking again for the same folder gives the shared object already loaded, so the function
  // address is identical and the count stays at 1.
  Result<std::shared_ptr<Bundle>> again = Bundle::create(*innerPath);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again.value()->loadExecutable());
  EXPECT_EQ(again.value()->functionNamed("cfFixtureAnswer"), answer);
  EXPECT_EQ(call(loads), 1);

  EXPECT_EQ(b.functionNamed("cfFixtureNoSuchFunction"), nullptr);
  EXPECT_EQ(b.functionNamed(""), nullptr);

  // The outer package holds its own copy of the library: a separate load.
  void* outerLoads = outer.value()->functionNamed("cfFixtureLoadCount");
  ASSERT_NE(outerLoads, nullptr);
  EXPECT_NE(outerLoads, loads);
  EXPECT_EQ(call(outerLoads), 1);
}

TEST(CfBundle, FoundFromAnAddressInsideItsLibrary) {
  const PluginPackage p = makePluginPackage("address");
  Result<std::shared_ptr<Bundle>> made = Bundle::create(p.outer);
  ASSERT_TRUE(made);
  void* answer = made.value()->functionNamed("cfFixtureAnswer");
  ASSERT_NE(answer, nullptr);

  // An address inside a loaded library leads back to the library's file, then to its package, and
  // then to the same shared bundle object.
  Result<std::shared_ptr<Bundle>> found = Bundle::forAddress(answer);
  ASSERT_TRUE(found) << found.message();
  EXPECT_EQ(found.value(), made.value());
  EXPECT_EQ(found.value()->identifier(), "org.example.outer.address");

  // The test program itself is not inside a package; nothing is loaded at a heap address.
  static int local = 0;
  // The test program's own static data and a heap block lie outside any library in a package, so
  // both give fnfErr, while a null address is a parameter error.
  EXPECT_EQ(Bundle::forAddress(&local).code(), err::fnfErr);
  auto heap = std::make_unique<int>(0);
  EXPECT_EQ(Bundle::forAddress(heap.get()).code(), err::fnfErr);
  EXPECT_EQ(Bundle::forAddress(nullptr).code(), err::paramErr);
}

TEST(CfBundle, FoundByIdentifierOnceItsLibraryIsLoaded) {
  const PluginPackage p = makePluginPackage("identifier");
  // Before the library is loaded the identifier is unknown, so lookup by identifier finds only
  // bundles whose code is loaded.
  EXPECT_EQ(Bundle::withIdentifier("org.example.outer.identifier"), nullptr);

  // Loaded the way a host loads a plug-in: a plain dlopen, no bundle object made.
  const fs::path library = p.outer / "Contents" / "Linux" / fixtureModule().filename();
  // dlopen is called directly, without a bundle object, to show that withIdentifier finds
  // libraries a host loaded on its own. RTLD_LOCAL keeps the library's symbols out of the global
  // namespace.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  std::shared_ptr<Bundle> found = Bundle::withIdentifier("org.example.outer.identifier");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->location(), fs::canonical(p.outer));
  EXPECT_TRUE(found->isLoaded());
  // Its resources lead to the nested bundle, as a plug-in finding its module does.
  EXPECT_EQ(found->resourcePath("Inner", "bundle"), fs::canonical(p.inner));
  // From now on it is in the registry, whatever else is loaded.
  EXPECT_EQ(Bundle::withIdentifier("org.example.outer.identifier"), found);

  EXPECT_EQ(Bundle::withIdentifier("org.example.nobody"), nullptr);
  EXPECT_EQ(Bundle::withIdentifier(""), nullptr);
  // Identifiers are compared exactly.
  EXPECT_EQ(Bundle::withIdentifier("ORG.example.outer.identifier"), nullptr);
}

// Bundle creation succeeds in every row, so a broken executable shows up only when loading,
// through loadError.
TEST(CfBundle, CodeThatDoesNotLoad) {
  const fs::path root = quorvelle::test::makeTempDir("bundle");
  struct Row {
    const char* what;
    std::function<fs::path()> make;  // returns the package folder
    const char* messagePart;         // expected in loadError()
  };
  const Row rows[] = {
      {"unresolved symbol",
       [&] {
         return layOutPackage(root, "Unresolved.bundle", "org.example.unresolved",
                              fixtureUnresolved());
       },
       "cfFixtureNowhere"},
      {"not a library",
       [&] {
         const fs::path pkg = layOutPackage(root, "Garbage.bundle", "org.example.garbage", {});
         writeFile(pkg / "Contents" / "Linux" / "libGarbage.so", std::string(2048, 'x'));
         writeInfoPlist(pkg / "Contents" / "Info.plist",
                        {{"CFBundleIdentifier", "org.example.garbage"},
                         {"CFBundleExecutable", "libGarbage.so"}});
         return pkg;
       },
       "libGarbage.so"},
      {"library file missing",
       [&] {
         const fs::path pkg = layOutPackage(root, "Empty.bundle", "org.example.empty", {});
         writeInfoPlist(pkg / "Contents" / "Info.plist",
                        {{"CFBundleIdentifier", "org.example.empty"},
                         {"CFBundleExecutable", "libMissing.so"}});
         return pkg;
       },
       "libMissing.so"},
      {"no executable named",
       [&] { return layOutPackage(root, "NoCode.bundle", "org.example.nocode", {}); },
       "CFBundleExecutable"},
      {"executable outside the package",
       [&] {
         // The executable name climbs out of Contents/Linux three times, which reaches root. The
         // real library is copied there so the path leads to a loadable file, and the refusal must
         // come from the name check rather than from a missing file.
         const fs::path pkg = layOutPackage(root, "Escape.bundle", "org.example.escape", {});
         writeInfoPlist(
             pkg / "Contents" / "Info.plist",
             {{"CFBundleIdentifier", "org.example.escape"},
              {"CFBundleExecutable", "../../../" + fixtureModule().filename().string()}});
         fs::copy_file(fixtureModule(), root / fixtureModule().filename(),
                       fs::copy_options::overwrite_existing);
         return pkg;
       },
       "not a plain file name"},
      {"Info.plist not a property list",
       [&] {
         // Info.plist is cut off in the middle of its dictionary.
         const fs::path pkg =
             layOutPackage(root, "Broken.bundle", "org.example.broken", fixtureModule());
         writeFile(pkg / "Contents" / "Info.plist", "<plist><dict><key>CFBundleExecutable</key>");
         return pkg;
       },
       "Info.plist"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Result<std::shared_ptr<Bundle>> bundle = Bundle::create(row.make());
    ASSERT_TRUE(bundle) << bundle.message();
    Bundle& b = *bundle.value();
    // Loading fails, the bundle stays unloaded, loadError names the cause, and no function can be
    // found.
    EXPECT_FALSE(b.loadExecutable());
    EXPECT_FALSE(b.isLoaded());
    EXPECT_NE(b.loadError().find(row.messagePart), std::string::npos) << b.loadError();
    EXPECT_EQ(b.functionNamed("cfFixtureAnswer"), nullptr);
    // A second attempt fails the same way; nothing was half loaded.
    EXPECT_FALSE(b.loadExecutable());
  }
}

// Bare.bundle has no Info.plist at all, and List.bundle has a well-formed property list whose root
// is an array instead of a dictionary.
TEST(CfBundle, MissingOrBrokenInfoPlistStillGivesABundle) {
  const fs::path root = quorvelle::test::makeTempDir("bundle");
  fs::create_directories(root / "Bare.bundle" / "Contents" / "Resources");
  writeFile(root / "Bare.bundle" / "Contents" / "Resources" / "Defaults.plist", "x");
  fs::create_directories(root / "List.bundle" / "Contents");
  writeFile(
      root / "List.bundle" / "Contents" / "Info.plist",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>");

  Result<std::shared_ptr<Bundle>> bare = Bundle::create(root / "Bare.bundle");
  ASSERT_TRUE(bare);
  // Without Info.plist there is no identifier and infoError explains why, yet resource lookup
  // still works from the folder layout.
  EXPECT_EQ(bare.value()->identifier(), "");
  EXPECT_NE(bare.value()->infoError(), "");
  EXPECT_TRUE(bare.value()->resourcePath("Defaults", "plist"));

  Result<std::shared_ptr<Bundle>> list = Bundle::create(root / "List.bundle");
  ASSERT_TRUE(list);
  EXPECT_NE(list.value()->infoError().find("not a dictionary"), std::string::npos)
      << list.value()->infoError();
}

// The package the build lays out with its quorvelle_bundle() helper.
TEST(CfBundle, PackageLaidOutByTheBuild) {
  // CF_LAID_OUT_PACKAGE is a path supplied by the build to the package it lays out.
  Result<std::shared_ptr<Bundle>> made = Bundle::create(CF_LAID_OUT_PACKAGE);
  ASSERT_TRUE(made) << made.message();
  Bundle& b = *made.value();
  EXPECT_EQ(b.infoError(), "");
  EXPECT_EQ(b.identifier(), "org.example.cf.laid-out");
  EXPECT_EQ(b.version(), "3.1.4");
  EXPECT_EQ(b.infoString("CFBundleName"), "CfFixture");
  // The value holds &, < and >, so this checks that escaped XML characters come back as plain
  // text.
  EXPECT_EQ(b.infoString("NSHumanReadableCopyright"), "Fish & <Chips>");
  EXPECT_EQ(b.executableName(), fixtureModule().filename().string());
  EXPECT_TRUE(b.resourcePath("Sample", "plist"));
  const std::optional<fs::path> nib = b.resourcePath("Sample", "nib");
  ASSERT_TRUE(nib);
  // A nib resource is a folder, and its contents are reachable through the returned path.
  EXPECT_TRUE(fs::is_regular_file(*nib / "Window.ui"));

  ASSERT_TRUE(b.loadExecutable()) << b.loadError();
  void* answer = b.functionNamed("cfFixtureAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(call(answer), 42);
  // The build's package is also found from an address inside its library, and gives the same
  // shared object.
  Result<std::shared_ptr<Bundle>> byAddress = Bundle::forAddress(answer);
  ASSERT_TRUE(byAddress) << byAddress.message();
  EXPECT_EQ(byAddress.value(), made.value());

  // The nested bundle inside the build's package is found, given its own identifier, and loads on
  // its own.
  const std::optional<fs::path> nestedPath = b.resourcePath("CfNested", "bundle");
  ASSERT_TRUE(nestedPath);
  Result<std::shared_ptr<Bundle>> nested = Bundle::create(*nestedPath);
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested.value()->identifier(), "org.example.cf.laid-out.nested");
  ASSERT_TRUE(nested.value()->loadExecutable()) << nested.value()->loadError();
  EXPECT_NE(nested.value()->functionNamed("cfFixtureAnswer"), nullptr);
}

}  // namespace
}  // namespace quorvelle::cf
