// The engine refers to its library: a temporary library is a compile error, a moved-from one an
// error at run time, never a dangling pointer.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "support/test_support.h"
#include "swath/engine.h"

namespace {

using swath::Engine;
using swath::EngineOptions;
using swath::Library;

static_assert(std::is_constructible_v<Engine, Library&, EngineOptions>);
static_assert(std::is_constructible_v<Engine, const Library&>);
static_assert(!std::is_constructible_v<Engine, Library&&, EngineOptions>);
static_assert(!std::is_constructible_v<Engine, Library>);

TEST(EngineLifetime, AMovedFromLibraryIsAnError) {
  Library library = Library::open(swath::test::library_path());
  const Library moved = std::move(library);
  EXPECT_THROW(Engine(library, {.threads = 1}), swath::Error);
  const swath::KernelInfo& sqrt = *swath::find_kernel("SqrtKernel");
  EXPECT_THROW(library.path(), swath::Error);
  EXPECT_THROW(library.symbol("swath_initialize"), swath::Error);
  EXPECT_THROW(library.built(sqrt), swath::Error);
  // The library it moved to works.
  Engine engine(moved, {.threads = 1});
  float in = 4, out = 0;
  swath::UnaryF32Job job{&in, &out};
  ASSERT_TRUE(engine.run(sqrt, &job, 1).ok());
  EXPECT_EQ(out, 2);
}

TEST(EngineLifetime, AbortsWithoutTypeOrMessageAreStillDescribed) {
  swath::JobResult r;
  r.status = swath::JobResult::Status::aborted;
  EXPECT_EQ(r.describe(), "abort without an exception type (no message)");
  r.exceptionType = "IndexOutOfRange";
  EXPECT_EQ(r.describe(), "IndexOutOfRange (no message)");
  r.message = "index 7";
  EXPECT_EQ(r.describe(), "IndexOutOfRange: index 7");
}

}  // namespace
