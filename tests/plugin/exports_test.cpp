// The plug-in shows the host one symbol only: anything else exported could clash with other
// code loaded into the host.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(PluginExports, OnlyTheEntryIsInTheDynamicSymbolTable) {
  const std::string command = std::string("nm -D --defined-only '") + PLUGIN_LIBRARY + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (fields >> address >> kind >> name) names.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0) << command;
  EXPECT_EQ(names, std::set<std::string>{"AutoPluginMain"});
}

}  // namespace
