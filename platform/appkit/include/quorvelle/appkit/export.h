// Symbol visibility of the windowing layer. It is one shared library per process so that
// the host and every module loaded into it share one preferences store and one stack of
// modal loops; everything not marked here stays private to the library.
#pragma once

#define QUORVELLE_APPKIT_EXPORT __attribute__((visibility("default")))
