// Binding through the initialization exports, seen from the host: which names the library asks
// for, how often, and that nothing happens outside initialization. Each test works on a fresh,
// unbound image in a child process.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

// The names the resolver was asked for, in order. Written only by the child's own thread.
std::vector<std::string> g_asked;

HostFunction recording_resolver(const char* name) {
  g_asked.emplace_back(name ? name : "(null)");
  return host_function(name);
}

std::map<std::string, int> count_names(const std::vector<std::string>& names) {
  std::map<std::string, int> counts;
  for (const std::string& n : names) ++counts[n];
  return counts;
}

// The further host function each of the five kernels that need one asks for; every other
// kernel asks only for abort, claim and patch.
const std::map<std::string, std::string> kFurtherHostFunction = {
    {"CastHalfToFloatKernel", "host.math.half_to_float"},
    {"CastHalfToFloatFlushDenormalsKernel", "host.math.half_to_float"},
    {"CastFloatToHalfKernel", "host.math.float_to_half"},
    {"UnpackUInt32ToFloatPairKernel", "host.safety.check_write"},
    {"PackFloatPairToUInt32Kernel", "host.safety.check_read"},
};

template <class Fn>
Fn export_of(const Library& lib, const std::string& name) {
  void* address = lib.symbol(name);
  EXPECT_NE(address, nullptr) << name << " is not exported";
  return reinterpret_cast<Fn>(address);
}

// Runs every built kernel once on generic inputs and returns all output bytes, concatenated.
std::vector<std::byte> run_built_kernels(Engine& engine, const Library& lib) {
  std::vector<std::byte> all;
  for (const KernelInfo& k : kernel_table()) {
    if (!lib.built(k)) continue;
    test::GenericJob job(k, 517, 7);
    const JobResult r = engine.run(k, job.job(), job.length, {.rangeSize = 64});
    EXPECT_TRUE(r.ok()) << k.name << ": " << r.describe();
    const std::vector<std::byte> out = job.outputs();
    all.insert(all.end(), out.begin(), out.end());
  }
  return all;
}

// Three calls for each row of the table, and one more for each kernel that needs a further
// host function.
TEST(Initialization, InitializeAsksForEachRowsNamesOnce) {
  const int code = test::run_in_child([] {
    Library lib = Library::open(test::library_path(), /*freshImage=*/true);
    auto initialize = export_of<InitializeFn>(lib, SWATH_INITIALIZE);
    ASSERT_NE(initialize, nullptr);
    g_asked.clear();
    initialize(&recording_resolver);

    const int rows = static_cast<int>(kernel_table().size());
    EXPECT_EQ(g_asked.size(), 3 * kernel_table().size() + kFurtherHostFunction.size());
    std::map<std::string, int> expected = {
        {SWATH_HOST_ABORT, rows},
        {SWATH_HOST_CLAIM_RANGE, rows},
        {SWATH_HOST_PATCH_RANGE_WINDOWS, rows},
    };
    for (const auto& [kernel, further] : kFurtherHostFunction) ++expected[further];
    EXPECT_EQ(count_names(g_asked), expected);
  });
  EXPECT_EQ(code, 0);
}

// Each externals resolver asks for abort, claim and patch, plus the further name its kernel
// needs, each exactly once.
TEST(Initialization, EachResolverAsksOnlyForItsOwnNames) {
  const int code = test::run_in_child([] {
    Library lib = Library::open(test::library_path(), /*freshImage=*/true);
    int withFurther = 0;
    for (const KernelInfo& k : kernel_table()) {
      SCOPED_TRACE(std::string(k.name) + " " + std::string(k.id));
      auto bind = export_of<InitializeFn>(lib, SWATH_BIND_PREFIX + std::string(k.id));
      if (!bind) continue;
      g_asked.clear();
      bind(&recording_resolver);
      std::map<std::string, int> expected = {
          {SWATH_HOST_ABORT, 1}, {SWATH_HOST_CLAIM_RANGE, 1}, {SWATH_HOST_PATCH_RANGE_WINDOWS, 1}};
      if (const auto further = kFurtherHostFunction.find(std::string(k.name));
          further != kFurtherHostFunction.end()) {
        expected[further->second] = 1;
        ++withFurther;
      }
      EXPECT_EQ(count_names(g_asked), expected);
    }
    EXPECT_EQ(withFurther, static_cast<int>(kFurtherHostFunction.size()));
  });
  EXPECT_EQ(code, 0);
}

// The static initializers do nothing a host can see, and the resolver is never called again
// once initialization is over, however many kernels run.
TEST(Initialization, StaticInitializersAndKernelRunsNeverReachTheResolver) {
  const int code = test::run_in_child([] {
    Library lib = Library::open(test::library_path(), /*freshImage=*/true);
    auto initialize = export_of<InitializeFn>(lib, SWATH_INITIALIZE);
    auto setupAbort = export_of<SetupAbortFn>(lib, SWATH_SETUP_ABORT);
    ASSERT_TRUE(initialize && setupAbort);
    initialize(&recording_resolver);
    setupAbort(&frame_chain_slot);
    g_asked.clear();

    Engine engine(lib, {.threads = 2});
    const std::vector<std::byte> before = run_built_kernels(engine, lib);
    ASSERT_FALSE(before.empty());
    for (const KernelInfo& k : kernel_table()) {
      auto statics = export_of<StaticsFn>(lib, SWATH_STATICS_PREFIX + std::string(k.id));
      if (statics) statics();
    }
    const std::vector<std::byte> after = run_built_kernels(engine, lib);
    EXPECT_TRUE(before == after) << "kernel results changed after the static initializers ran";
    EXPECT_TRUE(g_asked.empty()) << g_asked.size()
                                 << " resolver call(s) after initialization, first "
                                 << (g_asked.empty() ? "" : g_asked.front());
  });
  EXPECT_EQ(code, 0);
}

// A host may bind kernel by kernel: one kernel's resolver plus swath_setup_abort is enough to
// run that kernel.
TEST(Initialization, OneKernelsResolverIsEnoughToRunIt) {
  const int code = test::run_in_child([] {
    Library lib = Library::open(test::library_path(), /*freshImage=*/true);
    const KernelInfo* sqrt = find_kernel("SqrtKernel");
    ASSERT_NE(sqrt, nullptr);
    ASSERT_TRUE(lib.built(*sqrt));
    export_of<InitializeFn>(lib, SWATH_BIND_PREFIX + std::string(sqrt->id))(&host_function);
    export_of<SetupAbortFn>(lib, SWATH_SETUP_ABORT)(&frame_chain_slot);

    Engine engine(EngineOptions{.threads = 2});  // no library: the engine binds nothing itself
    std::vector<float> in = {4.0f, -0.0f, 2.25f, 1e-40f, 16.0f};
    in.resize(100, 9.0f);
    std::vector<float> out(in.size(), -1.0f);
    UnaryF32Job job{in.data(), out.data()};
    const JobResult r = engine.run_entry(lib.entry(*sqrt), *sqrt, &job,
                                         static_cast<int64_t>(in.size()), {.rangeSize = 7});
    ASSERT_TRUE(r.ok()) << r.describe();
    for (std::size_t i = 0; i < in.size(); ++i) {
      EXPECT_EQ(test::bits_of(out[i]), test::bits_of(__builtin_sqrtf(in[i])))
          << "index " << i << " input " << test::describe_bits(test::bits_of(in[i]));
    }
  });
  EXPECT_EQ(code, 0);
}

// A host whose resolver has no address for one name. The name left out, and a kernel that
// needs it; the safety handles are out of date, so the checked kernels ask the host's checks.
const char* g_leftOut = nullptr;

HostFunction resolver_leaving_one_out(const char* name) {
  return std::string(name) == g_leftOut ? nullptr : host_function(name);
}

struct LeftOut {
  const char* name;
  const char* kernel;
};
const LeftOut kLeftOut[] = {
    {SWATH_HOST_CLAIM_RANGE, "SqrtKernel"},
    {SWATH_HOST_PATCH_RANGE_WINDOWS, "SqrtKernel"},
    {SWATH_HOST_HALF_TO_FLOAT, "CastHalfToFloatKernel"},
    {SWATH_HOST_FLOAT_TO_HALF, "CastFloatToHalfKernel"},
    {SWATH_HOST_CHECK_WRITE, "UnpackUInt32ToFloatPairKernel"},
    {SWATH_HOST_CHECK_READ, "PackFloatPairToUInt32Kernel"},
};

// Binds a fresh image with resolver_leaving_one_out and runs `job` on it, on two workers.
JobResult run_with_one_left_out(test::GenericJob& job) {
  const Library lib = Library::open(test::library_path(), /*freshImage=*/true);
  export_of<InitializeFn>(lib, SWATH_INITIALIZE)(&resolver_leaving_one_out);
  export_of<SetupAbortFn>(lib, SWATH_SETUP_ABORT)(&frame_chain_slot);
  Engine engine(EngineOptions{.threads = 2});  // no library: the engine binds nothing itself
  job.versionWord = 8;                         // a later generation than every handle expects
  return engine.run_entry(lib.entry(*job.kernel), *job.kernel, job.job(), job.length,
                          {.rangeSize = 64});
}

// A kernel whose host function the resolver did not supply refuses to run: it ends through the
// host's abort, naming the function, and writes nothing.
TEST(Initialization, AKernelWhoseHostFunctionIsMissingEndsNamingIt) {
  for (const LeftOut& c : kLeftOut) {
    SCOPED_TRACE(std::string(c.name) + " left out, " + c.kernel);
    const int code = test::run_in_child([&] {
      g_leftOut = c.name;
      test::GenericJob job(*find_kernel(c.kernel), 300, 11);
      const std::vector<std::byte> untouched = job.outputs();
      const JobResult r = run_with_one_left_out(job);
      ASSERT_TRUE(r.aborted()) << r.describe();
      EXPECT_EQ(r.exceptionType, "MissingHostFunction");
      EXPECT_EQ(r.message,
                "The host's resolver returned no address for \"" + std::string(c.name) + "\".");
      EXPECT_TRUE(job.outputs() == untouched) << "the kernel wrote output elements";
    });
    EXPECT_EQ(code, 0);
  }
}

// Without "host.abort" nothing can be reported: every kernel stops at a trap on its first
// claim, before it touches an element.
TEST(Initialization, WithoutAnAbortFunctionNoKernelRuns) {
  const int code = test::run_in_child([] {
    g_leftOut = SWATH_HOST_ABORT;
    test::GenericJob job(*find_kernel("SqrtKernel"), 300, 11);
    run_with_one_left_out(job);
  });
  EXPECT_EQ(code, 128 + test::kTrapSignal);
}

// A kernel run before the host has bound what it calls stops at a trap instruction (SIGILL; SIGTRAP
// on AArch64) at its first call of an unbound slot, never through a null address: before any
// resolver ran, before swath_setup_abort, or when only another kernel's resolver ran. The safety
// handles are out of date, so the checked kernels reach their host checks.
struct EarlyRun {
  const char* what;
  bool initialize;  // swath_initialize, or else only SqrtKernel's resolver (when bindSqrt)
  bool bindSqrt;
  bool setupAbort;
  const char* kernel;
};
const EarlyRun kEarlyRuns[] = {
    {"nothing bound", false, false, false, "SqrtKernel"},
    {"initialized, abort not set up", true, false, false, "SqrtKernel"},
    {"only SqrtKernel bound", false, true, true, "CastHalfToFloatKernel"},
    {"only SqrtKernel bound", false, true, true, "CastFloatToHalfKernel"},
    {"only SqrtKernel bound", false, true, true, "UnpackUInt32ToFloatPairKernel"},
    {"only SqrtKernel bound", false, true, true, "PackFloatPairToUInt32Kernel"},
};

TEST(Initialization, AKernelRunBeforeItsSlotsAreBoundStopsAtATrap) {
  for (const EarlyRun& c : kEarlyRuns) {
    SCOPED_TRACE(std::string(c.what) + ", " + c.kernel);
    const int code = test::run_in_child([&] {
      const Library lib = Library::open(test::library_path(), /*freshImage=*/true);
      if (c.initialize) export_of<InitializeFn>(lib, SWATH_INITIALIZE)(&host_function);
      if (c.bindSqrt)
        export_of<InitializeFn>(
            lib, SWATH_BIND_PREFIX + std::string(find_kernel("SqrtKernel")->id))(&host_function);
      if (c.setupAbort) export_of<SetupAbortFn>(lib, SWATH_SETUP_ABORT)(&frame_chain_slot);
      test::GenericJob job(*find_kernel(c.kernel), 300, 11);
      job.versionWord = 8;
      Engine engine(EngineOptions{.threads = 2});
      engine.run_entry(lib.entry(*job.kernel), *job.kernel, job.job(), job.length,
                       {.rangeSize = 64});
    });
    EXPECT_EQ(code, 128 + test::kTrapSignal);
  }
}

// swath_setup_abort before any resolver has run has no abort to forward to: it stops at a trap
// itself rather than leave an abort path that ends nowhere.
TEST(Initialization, SettingUpTheAbortBeforeBindingStopsAtATrap) {
  const int code = test::run_in_child([] {
    const Library lib = Library::open(test::library_path(), /*freshImage=*/true);
    export_of<SetupAbortFn>(lib, SWATH_SETUP_ABORT)(&frame_chain_slot);
  });
  EXPECT_EQ(code, 128 + test::kTrapSignal);
}

}  // namespace
}  // namespace swath
