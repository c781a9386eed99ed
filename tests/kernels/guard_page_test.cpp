// No kernel reads or writes past the last element of a range: every array of the job ends
// exactly at a page boundary followed by an inaccessible page, on every library variant, for
// every kernel and every length up to a pair of pairs of the widest vector (every tail of a
// vector, of a pair and of four vectors on each path), so that an access one element too far
// faults at once. Checked buffers end at the guard page as plain arrays do, their windows the
// whole array. The guarded run must also give what the same job gives in ordinary memory.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "guarded_array.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

constexpr int64_t kLongestTail = 4 * 16 + 8;

// Where the sweep is, in memory the parent still sees when a fault ends the child.
struct Progress {
  char kernel[64];
  int64_t length;
};

// Runs k over n elements with every array against a guard page; "" when the outputs equal an
// unguarded run's.
std::string run_guarded(Engine& engine, const KernelInfo& k, int64_t n) {
  test::GenericJob plain(k, n, 4243 + n);
  test::GenericJob guarded(k, n, 4243 + n);
  std::vector<std::unique_ptr<fuzz::GuardedArray>> arrays;
  for (std::size_t a = 0; a < k.arrays.size(); ++a) {
    const std::size_t bytes = guarded.arrays[a].size() - 64;  // GenericJob pads each array
    auto array = std::make_unique<fuzz::GuardedArray>(static_cast<std::size_t>(n),
                                                      bytes / static_cast<std::size_t>(n), true);
    std::memcpy(array->data(), guarded.arrays[a].data(), bytes);
    void* address = array->data();
    // A checked buffer's first field is its element address, as a plain array's field is.
    std::memcpy(guarded.record.data() + k.arrays[a].offset, &address, sizeof address);
    arrays.push_back(std::move(array));
  }
  const RunOptions one{.rangeSize = static_cast<int32_t>(n)};
  const JobResult a = engine.run(k, plain.job(), n, one);
  const JobResult b = engine.run(k, guarded.job(), n, one);
  if (!a.ok() || !b.ok()) return a.describe() + " / " + b.describe();
  for (std::size_t i = 0; i < k.arrays.size(); ++i) {
    if (!k.arrays[i].written()) continue;
    if (std::memcmp(arrays[i]->data(), plain.arrays[i].data(), arrays[i]->bytes()) != 0)
      return std::string(k.arrays[i].name) + " differs from an unguarded run";
  }
  return "";
}

class GuardPages : public test::VariantSuite {};

INSTANTIATE_TEST_SUITE_P(Variants, GuardPages, test::variant_indices(), test::variant_test_name);

TEST_P(GuardPages, NoKernelTouchesMemoryPastItsRange) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sweep runs in a forked child that allocates; under a sanitizer its allocator's locks may
  // be held by the parent's engine threads at the fork, and the child would wait forever. The
  // faults this test looks for are the hardware's, which the plain build sees.
  GTEST_SKIP() << "the guard-page sweep runs in the build without sanitizers";
#endif
  void* shared =
      mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* progress = static_cast<Progress*>(shared);
  const int code = test::run_in_child([&] {
    Engine engine(*library(), {.threads = 1});  // the variant's engine stays in the parent
    for (const KernelInfo& k : kernel_table()) {
      if (!library()->built(k)) continue;
      std::snprintf(progress->kernel, sizeof progress->kernel, "%.*s",
                    static_cast<int>(k.name.size()), k.name.data());
      for (int64_t n = 1; n <= kLongestTail; ++n) {
        progress->length = n;
        ASSERT_EQ(run_guarded(engine, k, n), "") << k.name << ", " << n << " elements";
      }
    }
  });
  EXPECT_EQ(code, 0) << "the sweep ended at " << progress->kernel << ", " << progress->length
                     << " elements";
  munmap(shared, sizeof(Progress));
}

}  // namespace
}  // namespace swath
