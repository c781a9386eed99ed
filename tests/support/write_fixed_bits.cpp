// Writes the table of fixed bits (support/bit_table.h) to standard output, on x86-64:
//
//   build/swath-write-fixed-bits > tests/data/fixed_bits.txt
//
// For every kernel whose results are fixed bit for bit (the exact kernels and the hyperbolics),
// one job per parameter set over inputs rich in special values (signed zeros, infinities, NaNs
// with payloads, subnormals, random bits), and the bits the job must write: the steps of
// accuracy/ where the kernel has them, else the x86-64 scalar path's (which the exhaustive sweeps
// hold to every other path and to the bound).
#include <cstdio>
#include <cstring>
#include <vector>

#include "accuracy/kernel_reference.h"
#include "support/bit_table.h"
#include "support/reference_outputs.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace {

using namespace swath;

// Every special value first in each float input (so every job, with every parameter set, meets
// the infinities, zeros and NaNs with payloads), then random values. Odd: a job ends inside a
// vector on every path, after the paired bodies of the long chains.
constexpr int64_t kLength = 153;

int write_table() {
#if !defined(__x86_64__)
  std::fprintf(stderr, "the table's x86-scalar rows come from an x86-64 build\n");
  return 1;
#else
  const Library scalar = Library::open(test::library_path("libswath-scalar.so"));
  Engine engine(scalar, {.threads = 1});
  std::printf("# Written by swath-write-fixed-bits (tests/support/write_fixed_bits.cpp).\n");
  for (const KernelInfo& k : kernel_table()) {
    const bool fixed =
        k.accuracy.cls == AccuracyClass::exact || k.accuracy.cls == AccuracyClass::ulp;
    if (!fixed || !scalar.built(k)) continue;
    const test::KernelReference* reference = test::reference_for(k.name);
    const bool fromSteps = k.accuracy.cls == AccuracyClass::exact && reference && reference->steps;
    for (int set = 0; set < (k.params.empty() ? 1 : test::param_set_count()); ++set) {
      test::GenericJob job(k, kLength, 2027 + set, set);
      const std::vector<uint32_t>& specials = test::special_float_bits();
      static_assert(kLength % 2 == 1);
      for (std::size_t a = 0; a < k.arrays.size(); ++a) {
        if (job.is_input(a) && job.elem_type(a) == ElemType::f32 && specials.size() < kLength)
          std::memcpy(job.arrays[a].data(), specials.data(), specials.size() * sizeof(uint32_t));
      }
      test::BitTableJob row{
          std::string(k.name), set, fromSteps ? "reference" : "x86-scalar", kLength, {}, {}};
      for (const ParamInfo& p : k.params) {
        const bool byte = p.type == ParamType::u8 || p.type == ParamType::b8;
        row.params.push_back(test::to_hex(job.record.data() + p.offset, byte ? 1 : 4));
      }
      for (std::size_t a = 0; a < k.arrays.size(); ++a) {
        if (!job.is_input(a)) continue;
        const std::size_t bytes = kLength * elem_type_size(job.elem_type(a));
        row.arrays.push_back(test::to_hex(job.arrays[a].data(), bytes));
      }
      std::vector<std::byte> expected;
      if (fromSteps) {
        expected = test::reference_outputs(job, *reference);
      } else {
        const JobResult r = engine.run(k, job.job(), kLength);
        if (!r.ok()) {
          std::fprintf(stderr, "%s: %s\n", row.kernel.c_str(), r.describe().c_str());
          return 1;
        }
        expected = job.outputs();
      }
      row.arrays.push_back(test::to_hex(expected.data(), expected.size()));
      std::printf("%s\n", test::format_job(row).c_str());
    }
  }
  return 0;
#endif
}

}  // namespace

int main() { return write_table(); }
