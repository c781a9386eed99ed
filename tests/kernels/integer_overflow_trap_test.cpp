// The integer kernels on a build of the scalar unit that traps on signed integer overflow and on
// out-of-range shifts (libswath-scalar-trap.so, -fsanitize=signed-integer-overflow,shift
// -fsanitize-undefined-trap-on-error): their wrap-around arithmetic must be defined, not merely
// give the right bits under this compiler. Inputs: INT32_MIN, INT32_MAX, 65536 and the other
// edges of the 32-bit range, then random values; every parameter set (INT32_MIN, INT32_MAX
// and 65536 among them); results against the references of accuracy/. The run is in a child
// process, so a trap (SIGILL; SIGTRAP on AArch64) fails the test instead of ending the suite.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/reference_outputs.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

bool integer_type(ElemType t) {
  return t != ElemType::f16 && t != ElemType::f32 && t != ElemType::f64 && t != ElemType::none;
}

// Rows whose arrays and parameters are all integers: the integer family, the integer
// conversions, the integer sequence and the no-op kernel.
bool all_integer(const KernelInfo& k) {
  for (const ArrayInfo& a : k.arrays)
    if (!integer_type(a.type)) return false;
  for (const ParamInfo& p : k.params)
    if (p.type == ParamType::f32) return false;
  return true;
}

const int32_t kEdges[] = {
    INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 65536, -65536, 46340, 46341, -46341, 0, 1,
    -1};

void run_every_integer_kernel() {
  const Library library = Library::open(test::library_path("libswath-scalar-trap.so"));
  Engine engine(library, {.threads = 2});
  int kernels = 0;
  for (const KernelInfo& k : kernel_table()) {
    if (!all_integer(k) || !library.built(k)) continue;
    const test::KernelReference* reference = test::reference_for(k.name);
    ASSERT_NE(reference, nullptr) << k.name;
    ++kernels;
    for (int set = 0; set < (k.params.empty() ? 1 : test::param_set_count()); ++set) {
      // Long enough that RangeIntKernel's delta times the index wraps.
      test::GenericJob job(k, 70001, 4242 + set, set);
      for (std::size_t a = 0; a < k.arrays.size(); ++a) {
        if (!job.is_input(a) || elem_type_size(k.arrays[a].type) != 4) continue;
        std::memcpy(job.arrays[a].data(), kEdges, sizeof kEdges);
      }
      const std::vector<std::byte> expected = test::reference_outputs(job, *reference);
      const JobResult r = engine.run(k, job.job(), job.length, {.rangeSize = 1000});
      ASSERT_TRUE(r.ok()) << k.name << ": " << r.describe();
      EXPECT_TRUE(job.outputs() == expected) << k.name << ", parameter set " << set;
    }
  }
  EXPECT_GE(kernels, 7);
}

TEST(IntegerOverflowTrap, IntegerKernelsWrapWithoutSignedOverflow) {
  const int code = test::run_in_child(run_every_integer_kernel);
  EXPECT_EQ(code, 0) << (code == 128 + test::kTrapSignal
                             ? "trapped: a signed overflow or a bad shift"
                             : "the child failed");
}

}  // namespace
}  // namespace swath
