// A library that cannot be loaded with immediate binding: it needs a function no library
// provides.
extern "C" int cfFixtureNowhere();

extern "C" __attribute__((visibility("default"))) int cfFixtureNeedsNowhere() {
  return cfFixtureNowhere();
}
