// The furniture fixture description, loaded with the furniture's classes registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "qt_application.h"
#include "quorvelle/appkit/nib.h"
#include "quorvelle/furniture/Furniture.h"
#include "test_support.h"

namespace quorvelle::test {

inline std::unique_ptr<quorvelle::appkit::Nib> loadFurnitureNib() {
  qtApplication();
  quorvelle::appkit::NibLoader loader;
  com::Mirrowdale::Quorvelle::registerFurnitureClasses(loader);
  auto nib = loader.load(
      QString::fromStdString((sourceDir() / "tests/furniture/fixtures/Furniture.nib").string()));
  EXPECT_TRUE(nib.ok()) << nib.status().message().toStdString();
  return nib.ok() ? std::move(nib.value()) : nullptr;
}

}  // namespace quorvelle::test
