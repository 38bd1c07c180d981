#include "quorvelle/furniture/Furniture.h"

#include "quorvelle/furniture/ContentView.h"
#include "quorvelle/furniture/Window.h"

namespace com::Mirrowdale::Quorvelle {

void registerFurnitureClasses(quorvelle::appkit::NibLoader& loader) {
  loader.registerClass<Window>(QString::fromLatin1(kWindowClassName));
  loader.registerClass<ContentView>(QString::fromLatin1(kContentViewClassName));
}

}  // namespace com::Mirrowdale::Quorvelle
