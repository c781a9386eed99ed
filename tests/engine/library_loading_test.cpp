// Loading a library: a file that does not load is an error naming it, and a library that is not
// a kernel library loads but cannot be bound by an engine.
#include <gtest/gtest.h>

#include <string>

#include "swath/engine.h"

namespace swath::test {
namespace {

TEST(Library, ReportsLoadFailuresAndMissingExports) {
  try {
    swath::Library::open("/nonexistent/libnothing.so");
    FAIL() << "expected an Error";
  } catch (const swath::Error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("cannot load /nonexistent/libnothing.so: "))
        << e.what();
  }
  // A fresh image brings its own libc and takes one of the few link-map namespaces, so it is
  // loaded once per process however often the test runs.
  static const swath::Library freshLibm = swath::Library::open("libm.so.6", true);
  const swath::Library plainLibm = swath::Library::open("libm.so.6");
  for (const swath::Library* lib : {&plainLibm, &freshLibm}) {
    const swath::Library& libm = *lib;
    EXPECT_EQ(libm.path(), "libm.so.6");
    EXPECT_NE(libm.symbol("cos"), nullptr);
    EXPECT_EQ(libm.symbol("swath_initialize"), nullptr);
    EXPECT_FALSE(libm.built(*swath::find_kernel("SqrtKernel")));
    // Not a kernel library: there is nothing to bind.
    EXPECT_THROW(Engine(libm, {.threads = 1}), swath::Error);
  }
}

}  // namespace
}  // namespace swath::test
