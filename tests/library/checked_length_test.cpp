// The checked kernels' windows against the declared length, as a plain C host meets them: the
// library loaded with dlopen and driven through its exports by host functions of this file
// (one thread, one range, no window narrowing), not by the engine, which refuses such records.
// A window that reaches past [0, length - 1] (a record no host should pass) still lets no
// index outside the array through: that index is refused with the length message.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/abi.h"

namespace swath {
namespace {

// ---- The host ---------------------------------------------------------------------------

struct OneRange {
  ElementRange range;
  bool handed = false;
};

uint8_t claim_once(void* ranges, int32_t, int32_t* begin, int32_t* end) {
  auto* r = static_cast<OneRange*>(ranges);
  if (r->handed) return 0;
  r->handed = true;
  *begin = r->range.begin;
  *end = r->range.end;
  return 1;
}
void patch_nothing(void*, void*, int32_t, int32_t) {}

sigjmp_buf g_abortTarget;
std::string g_abortType, g_abortMessage;
void abort_to_test(const char* type, const char* message) {
  g_abortType = type;
  g_abortMessage = message;
  siglongjmp(g_abortTarget, 1);
}

thread_local AbortFrame* t_chainHead = nullptr;
AbortFrame** chain_head() { return &t_chainHead; }

HostFunction resolve(const char* name) {
  const std::string n = name;
  if (n == SWATH_HOST_ABORT) return reinterpret_cast<HostFunction>(&abort_to_test);
  if (n == SWATH_HOST_CLAIM_RANGE) return reinterpret_cast<HostFunction>(&claim_once);
  if (n == SWATH_HOST_PATCH_RANGE_WINDOWS) return reinterpret_cast<HostFunction>(&patch_nothing);
  return nullptr;  // the safety checks are never needed: every handle is up to date
}

// A library variant, loaded and bound by the host above.
struct PlainHost {
  void* handle = nullptr;
  KernelEntry unpack = nullptr, pack = nullptr;
  explicit PlainHost(const std::string& file) {
    handle = dlopen(test::library_path(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    reinterpret_cast<InitializeFn>(dlsym(handle, SWATH_INITIALIZE))(&resolve);
    reinterpret_cast<SetupAbortFn>(dlsym(handle, SWATH_SETUP_ABORT))(&chain_head);
    unpack = reinterpret_cast<KernelEntry>(
        dlsym(handle, SWATH_KERNEL_PREFIX "907758399e36f425fcc47bb1cbf2bc8d"));
    pack = reinterpret_cast<KernelEntry>(
        dlsym(handle, SWATH_KERNEL_PREFIX "bfeb035df4ab91491cc9ea8617a6a35b"));
  }
  // Runs one range; the abort's type and message, or empty strings when the kernel completed.
  void run(KernelEntry entry, void* job, ElementRange range) {
    g_abortType.clear();
    g_abortMessage.clear();
    OneRange ranges{range};
    if (sigsetjmp(g_abortTarget, 0) == 0) entry(job, 0, nullptr, &ranges, 0);
  }
};

// ---- The cases --------------------------------------------------------------------------

constexpr int32_t kElements = 256;  // every array, so that only the records lie
constexpr int32_t kPad = 16;        // sentinel elements either side of every array
constexpr uint32_t kSentinel = 0xDEADBEEFu;

struct Window {
  int32_t length, minIndex, maxIndex;
};
constexpr Window kWhole = {kElements, 0, kElements - 1};

struct Case {
  const char* what;
  Window low, high;
  ElementRange range;
  const char* message;  // nullptr: the kernel completes
  // How many elements from the range's start each written array holds (unpack: low, high;
  // pack: output); no other element and no padding changes.
  int32_t lowWritten, highWritten;
};

const char kWindowSentence[] =
    "A checked buffer may be read and written only at the indices of the range being processed. "
    "Keep inputs and outputs in separate buffers so that elements processed in parallel never "
    "race.";

const Case kCases[] = {
    {"within the contract", kWhole, kWhole, {0, kElements}, nullptr, kElements, kElements},
    {"a restricted window within the contract",
     {kElements, 0, 9},
     kWhole,
     {0, 20},
     "Index 10 is outside the window [0...9] of the range being processed.\n",
     10,
     10},
    {"length 10, window [0, 255]",
     {10, 0, kElements - 1},
     {10, 0, kElements - 1},
     {0, kElements},
     "Index 10 is out of range for length 10.",
     10,
     10},
    {"the second array's length 10",
     kWhole,
     {10, 0, kElements - 1},
     {0, kElements},
     "Index 10 is out of range for length 10.",
     11,
     10},
    {"a negative length",
     {-1, 0, kElements - 1},
     kWhole,
     {0, kElements},
     "Index 0 is out of range for length -1.",
     0,
     0},
    {"a window below 0",
     {kElements, -3, kElements - 1},
     kWhole,
     {-3, kElements},
     "Index -3 is out of range for length 256.",
     0,
     0},
    {"a window past the length, restricted below",
     {100, 50, kElements - 1},
     kWhole,
     {50, kElements},
     "Index 100 is out of range for length 100.",
     50,
     50},
};

// One array of kElements with padding either side; element(0) is index 0.
struct Padded {
  std::vector<uint32_t> bytes = std::vector<uint32_t>(kElements + 2 * kPad, kSentinel);
  uint32_t* element0() { return bytes.data() + kPad; }
  uint32_t at(int32_t i) const { return bytes[static_cast<std::size_t>(i + kPad)]; }
};

CheckedBuffer checked(Padded& array, Window w) {
  static const uint32_t kVersion = 0;
  CheckedBuffer b{};
  b.elements = array.element0();
  b.length = w.length;
  b.minIndex = w.minIndex;
  b.maxIndex = w.maxIndex;
  b.safety = SafetyHandle{&kVersion, 0, 0};
  return b;
}

std::string expected_message(const Case& c) {
  std::string m = c.message;
  if (m.ends_with("\n")) m += kWindowSentence;
  return m;
}

// Array `a` holds `want(i)` at each index of [begin, begin + count) and the sentinel elsewhere.
template <class Want>
void expect_written(const Padded& a, const char* name, int32_t begin, int32_t count, Want want) {
  for (int32_t i = -kPad; i < kElements + kPad; ++i) {
    const bool written = i >= begin && i < begin + count;
    const uint32_t expected = written ? want(i) : kSentinel;
    ASSERT_EQ(test::hex32(a.at(i)), test::hex32(expected)) << name << " index " << i;
  }
}

class CheckedLength : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
#if defined(__aarch64__)
    static const char* const kFiles[] = {"libswath-scalar.so", "libswath.so"};
#else
    static const char* const kFiles[] = {"libswath-scalar.so", "libswath-avx2.so", "libswath.so"};
    if (GetParam() == 1 && !test::cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
#endif
    host_ = std::make_unique<PlainHost>(kFiles[GetParam()]);
    ASSERT_NE(host_->handle, nullptr) << dlerror();
  }
  std::unique_ptr<PlainHost> host_;
};

INSTANTIATE_TEST_SUITE_P(Variants, CheckedLength, test::variant_indices(), test::variant_test_name);

// Input values whose halves tell index and array apart.
uint32_t value_at(int32_t i) { return 0x00010000u * static_cast<uint32_t>(i + 1) + 0x8000u; }

TEST_P(CheckedLength, UnpackWritesNothingOutsideTheLength) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Padded input, low, high;
    for (int32_t i = -kPad; i < kElements + kPad; ++i)
      input.bytes[static_cast<std::size_t>(i + kPad)] = value_at(i);
    UnpackJob job{input.element0(), checked(low, c.low), checked(high, c.high)};
    host_->run(host_->unpack, &job, c.range);
    EXPECT_EQ(g_abortType, c.message ? "IndexOutOfRange" : "");
    EXPECT_EQ(g_abortMessage, c.message ? expected_message(c) : "");
    EXPECT_EQ(t_chainHead, nullptr);
    expect_written(low, "lowOutput", c.range.begin, c.lowWritten,
                   [](int32_t i) { return 0x3F800000u | (value_at(i) & 0xFFFFu); });
    expect_written(high, "highOutput", c.range.begin, c.highWritten,
                   [](int32_t i) { return 0x3F800000u | (value_at(i) >> 16); });
  }
}

TEST_P(CheckedLength, PackReadsNothingOutsideTheLength) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Padded low, high, output;
    for (int32_t i = -kPad; i < kElements + kPad; ++i) {
      low.bytes[static_cast<std::size_t>(i + kPad)] = 0x3F800000u | static_cast<uint32_t>(i + kPad);
      high.bytes[static_cast<std::size_t>(i + kPad)] = 0x3F800000u | 0x100u;
    }
    PackJob job{checked(low, c.low), checked(high, c.high), output.element0()};
    host_->run(host_->pack, &job, c.range);
    EXPECT_EQ(g_abortType, c.message ? "IndexOutOfRange" : "");
    EXPECT_EQ(g_abortMessage, c.message ? expected_message(c) : "");
    // An element is stored only after both of its reads passed.
    const int32_t written = c.lowWritten < c.highWritten ? c.lowWritten : c.highWritten;
    expect_written(output, "output", c.range.begin, written,
                   [](int32_t i) { return 0x01000000u | static_cast<uint32_t>(i + kPad); });
  }
}

}  // namespace
}  // namespace swath
