// A small library laid out inside test packages: it exports two functions and counts how
// often the loader ran its initialiser, so a test can see that loading twice loads once.
namespace {
int loadCount = 0;
__attribute__((constructor)) void onLoad() { ++loadCount; }
}  // namespace

extern "C" __attribute__((visibility("default"))) int cfFixtureAnswer() { return 42; }
extern "C" __attribute__((visibility("default"))) int cfFixtureLoadCount() { return loadCount; }
