// The window furniture's classes, as a window description names them.
#pragma once

#include "quorvelle/appkit/nib.h"

namespace com::Mirrowdale::Quorvelle {

inline constexpr const char* kWindowClassName = "com::Mirrowdale::Quorvelle::Window";
inline constexpr const char* kContentViewClassName = "com::Mirrowdale::Quorvelle::ContentView";

// Lets `loader` make Window and ContentView where a description names them.
void registerFurnitureClasses(quorvelle::appkit::NibLoader& loader);

}  // namespace com::Mirrowdale::Quorvelle
