// Symbol export for the Flickr client library: everything is hidden unless marked here,
// so the library can ship inside a host plug-in package without clashing with anything
// else loaded into the host.
#pragma once

#if defined(QUORVELLE_FLICKR_BUILDING)
#define QUORVELLE_FLICKR_EXPORT __attribute__((visibility("default")))
#else
#define QUORVELLE_FLICKR_EXPORT
#endif
