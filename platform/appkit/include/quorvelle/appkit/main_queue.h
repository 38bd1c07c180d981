// Work for the main thread's queue: it runs at the next turn of whichever event loop is
// running, nested modal loops included, never inside the caller.
#pragma once

#include <QObject>

#include <functional>

#include "quorvelle/appkit/export.h"

namespace quorvelle::appkit {

// With a context object, the work is dropped if that object is gone by then.
QUORVELLE_APPKIT_EXPORT void postToMainQueue(std::function<void()> work, QObject* context = nullptr);

}  // namespace quorvelle::appkit
