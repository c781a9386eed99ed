// Helpers shared by the test suites.
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <thread>

namespace swath::test {

// Opens each library variant this CPU can run, builds jobs for any kernel in the table, compares
// their outputs and runs test bodies in a forked process. A job starts from a kernel's table row:
// the constructor fills the input arrays from a seeded generator, then writes array addresses and
// one parameter set into the raw job record. Once an expected and an actual job have run, the
// comparison walks their written arrays element by element and returns a report, empty when they
// agree. The variants are opened once, on first use, and shared by all callers for the life of the
// process.
std::string library_dir() { return SWATH_LIBRARY_DIR; }

std::string library_path(const std::string& file) { return library_dir() + "/" + file; }

#if defined(__x86_64__)
// Both features must be present: a CPU with AVX2 but no FMA counts as unable to run the AVX2
// library.
bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// All four subsets are required together; AVX512F alone gives false.
bool cpu_has_avx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}
#endif

// The initializer of the function-local static runs once, even when several threads make the first
// call. The order of the entries matters, since variant_test_name() names them by index.
const std::vector<Variant>& library_variants() {
  // Kept for the life of the process, never destroyed: engines and images are not torn down
  // mid-run, and a list that outlives exit keeps them reachable for the leak checker.
  static const std::vector<Variant>& variants = *[] {
    auto* listp = new std::vector<Variant>(kVariantCount);
    std::vector<Variant>& list = *listp;
    list[0] = {"libswath-scalar.so", "scalar", true, "", nullptr, nullptr};
#if defined(__aarch64__)
    list[1] = {"libswath.so", "neon", true, "", nullptr, nullptr};
#else
    list[1] = {"libswath-avx2.so",        "avx2",  cpu_has_avx2(),
               "the CPU has no AVX2/FMA", nullptr, nullptr};
    // This file is marked available on every CPU; only the label depends on the AVX-512 check.
    list[2] = {"libswath.so", cpu_has_avx512() ? "avx512" : "default", true, "", nullptr, nullptr};
#endif
    for (Variant& v : list) {
      // An unavailable variant keeps null library and engine pointers, so callers must look at
      // available before using either.
      if (!v.available) continue;
      v.library = new Library(Library::open(library_path(v.file)));
      v.engine = new Engine(*v.library, EngineOptions{.threads = 4});
    }
    return listp;
  }();
  return variants;
}

// The parameter is an index into library_variants(), so kNames must keep that list's order and
// length. The last entry is "widest" whatever the CPU, which keeps test names the same from host
// to host.
std::string variant_test_name(const ::testing::TestParamInfo<int>& info) {
#if defined(__aarch64__)
  static const char* const kNames[] = {"scalar", "widest"};
#else
  static const char* const kNames[] = {"scalar", "avx2", "widest"};
#endif
  return kNames[info.param];
}

const std::vector<uint32_t>& special_float_bits() {
  // Held as integers rather than floats, because a signalling NaN can turn quiet when it passes
  // through floating-point code.
  static const std::vector<uint32_t> values = {
      0x00000000u, 0x80000000u,                            // ±0
      0x00000001u, 0x80000001u, 0x007FFFFFu, 0x807FFFFFu,  // smallest and largest subnormals
      0x00400000u, 0x80200001u,                            // subnormals in between
      0x00800000u, 0x80800000u, 0x00800001u,               // smallest normals
      0x3F800000u, 0xBF800000u,                            // ±1
      0x3F000000u, 0xBF000000u, 0x3FC00000u, 0xBFC00000u,  // ±0.5, ±1.5
      0x40200000u, 0xC0200000u, 0x40600000u, 0xC0600000u,  // ±2.5, ±3.5
      0x3EFFFFFFu, 0xBEFFFFFFu, 0x3F000001u,               // around 0.5
      0x405FFFFFu,                                         // 3.4999998
      0x4AFFFFFFu, 0xCAFFFFFFu,                            // ±(2^23 - 0.5)
      0x4B000000u, 0xCB000000u, 0x4B000001u, 0xCB000001u,  // ±2^23, ±(2^23 + 1)
      0x4B7FFFFFu, 0x4B800000u, 0xCB800001u,               // around 2^24
      0x5F7FFFFFu, 0x5F800000u,                            // 2^64 - 2^40, 2^64
      0x7F000000u, 0x7E800000u, 0x3E800000u,               // 2^127, 2^126, 0.25
      0x7F7FFFFFu, 0xFF7FFFFFu,                            // largest finite
      0x7F800000u, 0xFF800000u,                            // ±inf
      0x7FC00000u, 0xFFC00000u, 0x7FC00001u, 0xFFC12345u,  // quiet NaNs, with payloads
      0x7FFFFFFFu, 0xFFFFFFFFu,                            // quiet NaNs, all payload bits
      0x7F800001u, 0xFF800001u, 0x7FA00000u, 0xFFBFFFFFu,  // signalling NaNs
  };
  return values;
}

// The same count and seed give the same values. Of ten draws, on average four take any bit
// pattern, three a moderate value, two a magnitude around 1 and one a special value. Adding or
// moving a draw changes what follows it for every seed.
std::vector<uint32_t> mixed_float_bits(std::size_t count, uint64_t seed) {
  Rng rng(seed);
  const std::vector<uint32_t>& specials = special_float_bits();
  std::vector<uint32_t> out(count);
  for (uint32_t& u : out) {
    switch (rng.below(10)) {
      case 0:
      case 1:
      case 2:
      case 3:  // any bit pattern: every exponent, NaNs included now and then
        u = rng.next32();
        break;
      case 4:
      case 5:
      case 6: {  // moderate values, many of them halves and near-integers
        // Whole numbers from -1000 to 1000 plus 0 to 8 eighths, so -3 and 4/8 give -2.5. Eighths
        // are exact in a float at this size, so halfway cases stay exactly halfway.
        const double whole = static_cast<double>(rng.below(2001)) - 1000.0;
        const double fraction = static_cast<double>(rng.below(9)) / 8.0;
        u = bits_of(static_cast<float>(whole + fraction));
        // Adds -1, 0 or 1 to the bit pattern, the -1 by unsigned wraparound, which steps to the
        // adjacent float: 0x3F000000 (0.5) becomes 0x3EFFFFFF or 0x3F000001.
        if (rng.below(3) == 0) u += static_cast<uint32_t>(rng.below(3)) - 1u;  // a neighbour
        break;
      }
      case 7:
      case 8: {  // magnitudes around 1
        // Biased exponents 100 to 159 stand for 2^-27 to 2^32. The mask below keeps the random
        // sign and mantissa and clears the exponent field for the new one.
        const uint32_t exponent = 100 + static_cast<uint32_t>(rng.below(60));
        u = (rng.next32() & 0x807FFFFFu) | (exponent << 23);
        break;
      }
      default:
        u = specials[rng.below(specials.size())];
        break;
    }
  }
  // Each special value at least once, at a random index.
  if (count >= specials.size() * 2) {
    for (uint32_t s : specials) out[rng.below(count)] = s;
  }
  return out;
}

// Copies the bit patterns instead of converting them, so NaN payloads and signalling NaNs arrive
// unchanged.
std::vector<float> mixed_floats(std::size_t count, uint64_t seed) {
  std::vector<uint32_t> bits = mixed_float_bits(count, seed);
  std::vector<float> out(count);
  std::memcpy(out.data(), bits.data(), count * sizeof(float));
  return out;
}

// ---- Generic job records --------------------------------------------------------------------

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// NaNs with payloads, quiet and signalling, of both signs: where an input NaN meets a parameter
// NaN (or two parameters meet), which one's payload the result keeps shows.
constexpr float kQuietPayload = __builtin_bit_cast(float, 0x7FD00001u);
// Sign bit set, quiet bit (bit 22) clear and the rest of the mantissa nonzero: a negative
// signalling NaN.
constexpr float kSignallingPayload = __builtin_bit_cast(float, 0xFF812345u);

// Each row is one parameter set; a kernel's k-th parameter of a type takes column k.
constexpr float kF32Params[][2] = {
    {0.5f, 1.0f},
    {kNaN, 2.0f},
    {-1.0f, kNaN},
    {5.0f, 1.0f},
    {-0.0f, 0.0f},
    {2.0f, -1.0f},
    {0x1p-149f, 3.0f},  // a subnormal: its reciprocal overflows, its quotients do not
    {kSignallingPayload, kQuietPayload},
    {kQuietPayload, 1.0f},
    {1.0f, kSignallingPayload},
};
// INT32_MIN with -1 is the one pair whose quotient does not fit in 32 bits; zeros appear in both
// columns.
constexpr int32_t kI32Params[][2] = {
    {3, -7},        {INT32_MIN, -1}, {0, INT32_MAX}, {-1, 1}, {1, 0},
    {65536, 12345}, {-2, 100},       {7, 7},         {-5, 2}, {1, -1},
};
constexpr uint8_t kU8Params[][2] = {{128, 0}, {0, 1}, {255, 255}, {7, 128}, {1, 2},
                                    {200, 3}, {3, 9}, {12, 250},  {1, 1},   {254, 0}};
// Besides 0 and 1, some rows hold 2, 3, 7 or 255: bytes that are nonzero without being the usual
// 1.
constexpr uint8_t kB8Params[][2] = {{1, 1},   {1, 0}, {0, 1}, {0, 0}, {2, 1},
                                    {1, 255}, {0, 7}, {1, 1}, {0, 0}, {3, 0}};
// One more than the number of rows, and all four tables must have the same ten rows. A row added
// to one table needs one in the others and a higher count here, or the lookup runs past the end of
// the shorter ones.
constexpr int kParamSets = 11;  // set 0: the table's usual values; then the rows above

}  // namespace

int param_set_count() { return kParamSets; }

// The record ends up holding raw addresses into arrays, so resizing one of those vectors after
// construction would leave the record pointing at freed memory.
GenericJob::GenericJob(const KernelInfo& info, int64_t n, uint64_t seed, int paramSet)
    : kernel(&info), length(n), record(info.jobSize) {
  Rng rng(seed);
  arrays.resize(info.arrays.size());
  for (std::size_t a = 0; a < info.arrays.size(); ++a) {
    const std::size_t size = elem_type_size(elem_type(a));
    // Padding keeps the data non-null for empty jobs.
    std::vector<std::byte>& bytes = arrays[a];
    // Output arrays keep this fill until the kernel runs, so an element it fails to write reads as
    // 0xA5 bytes. For three f32 elements the vector has 12 + 64 = 76 bytes.
    bytes.assign(static_cast<std::size_t>(n) * size + 64, std::byte{0xA5});
    if (is_input(a)) {
      if (elem_type(a) == ElemType::f32) {
        // Each f32 input draws its own seed, so two inputs of one job hold different values.
        std::vector<uint32_t> bits = mixed_float_bits(static_cast<std::size_t>(n), rng.next());
        // An empty vector's data may be null, which memcpy must not be given.
        if (!bits.empty()) std::memcpy(bytes.data(), bits.data(), bits.size() * sizeof(uint32_t));
      } else {
        // Other types, f16 and f64 among them, get independent random bytes, taken from the top
        // eight bits of each draw.
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) * size; ++i)
          bytes[i] = static_cast<std::byte>(rng.next32() >> 24);
      }
    }
    std::byte* field = record.data() + info.arrays[a].offset;
    // A checked array is stored in the record as a whole CheckedBuffer, any other as a bare
    // pointer. Both are copied in by memcpy because the record is plain bytes at table-given
    // offsets.
    if (info.arrays[a].checked) {
      CheckedBuffer buffer{};
      buffer.elements = bytes.data();
      buffer.length = static_cast<int32_t>(n);
      buffer.minIndex = 0;
      // For n = 0 this is -1, below minIndex, which makes the index range empty.
      buffer.maxIndex = static_cast<int32_t>(n - 1);
      buffer.safety = SafetyHandle{&versionWord, 0, 0};
      std::memcpy(field, &buffer, sizeof buffer);
    } else {
      void* address = bytes.data();
      std::memcpy(field, &address, sizeof address);
    }
  }
  // Set 0 becomes -1 and selects the usual values; set 5 becomes row 4, which gives the first f32
  // parameter -0 and the second +0. Sets from 11 on wrap, so 11 is the usual values again.
  const int set = paramSet % kParamSets - 1;
  // Columns are counted per type, so an i32 between two f32 parameters does not shift the second
  // one. A third parameter of a type takes column 0 again through k % 2.
  int column[4] = {0, 0, 0, 0};  // next column per ParamType
  for (const ParamInfo& p : info.params) {
    std::byte* field = record.data() + p.offset;
    int& k = column[static_cast<int>(p.type)];
    if (set < 0) {
      const auto f = static_cast<float>(p.usual);
      const auto i = static_cast<int32_t>(p.usual);
      const auto b = static_cast<uint8_t>(p.usual);
      if (p.type == ParamType::f32) std::memcpy(field, &f, 4);
      if (p.type == ParamType::i32) std::memcpy(field, &i, 4);
      if (p.type == ParamType::u8 || p.type == ParamType::b8) std::memcpy(field, &b, 1);
      continue;
    }
    switch (p.type) {
      case ParamType::f32:
        // Copying the bytes keeps a signalling NaN parameter signalling.
        std::memcpy(field, &kF32Params[set][k % 2], 4);
        break;
      case ParamType::i32:
        std::memcpy(field, &kI32Params[set][k % 2], 4);
        break;
      case ParamType::u8:
        std::memcpy(field, &kU8Params[set][k % 2], 1);
        break;
      case ParamType::b8:
        std::memcpy(field, &kB8Params[set][k % 2], 1);
        break;
    }
    ++k;
  }
}

// Any array the kernel writes counts as an output, even one it also reads: the constructor leaves
// it at the fill bytes, and outputs() and compare_outputs() include it.
bool GenericJob::is_input(std::size_t a) const { return !kernel->arrays[a].written(); }

ElemType GenericJob::elem_type(std::size_t a) const { return kernel->arrays[a].type; }

// Joins the written arrays in table order without their padding, so the result has length times
// element size bytes for each of them.
std::vector<std::byte> GenericJob::outputs() const {
  std::vector<std::byte> out;
  for (std::size_t a = 0; a < arrays.size(); ++a) {
    if (is_input(a)) continue;
    const std::size_t bytes = static_cast<std::size_t>(length) * elem_type_size(elem_type(a));
    out.insert(out.end(), arrays[a].begin(),
               arrays[a].begin() + static_cast<std::ptrdiff_t>(bytes));
  }
  return out;
}

bool nan_bits_fixed(const KernelInfo& kernel) { return kernel.accuracy.nanBitsFixed; }

// Both jobs must be of the same kernel and length, as the loops take their bounds from expected
// alone. An element passes if its bytes are equal, if both are NaN and NaN bits are left open, or,
// for f32 only, if it lies within maxUlp.
std::string compare_outputs(const GenericJob& expected, const GenericJob& actual, int maxUlp,
                            bool nanBits) {
  std::ostringstream report;
  int shown = 0;
  std::size_t mismatches = 0;
  // Either the caller's nanBits or the kernel's table row is enough to demand equal NaN bits.
  const bool nanAsNan = !nanBits && !nan_bits_fixed(*expected.kernel);
  for (std::size_t a = 0; a < expected.arrays.size(); ++a) {
    if (expected.is_input(a)) continue;
    const ElemType type = expected.elem_type(a);
    const std::size_t size = elem_type_size(type);
    for (int64_t i = 0; i < expected.length; ++i) {
      const std::byte* e = expected.arrays[a].data() + i * size;
      const std::byte* g = actual.arrays[a].data() + i * size;
      bool same = std::memcmp(e, g, size) == 0;
      uint64_t ev = 0, gv = 0;
      std::memcpy(&ev, e, size);
      std::memcpy(&gv, g, size);
      if (!same && nanAsNan) {
        if (type == ElemType::f32) {
          same = is_nan_bits(static_cast<uint32_t>(ev)) && is_nan_bits(static_cast<uint32_t>(gv));
        } else if (type == ElemType::f64) {
          // With the sign cleared, every pattern above infinity's is a NaN; the f16 test below
          // works the same way with 0x7C00.
          const auto nan64 = [](uint64_t v) { return (v & ~(1ull << 63)) > 0x7FF0000000000000ull; };
          same = nan64(ev) && nan64(gv);
        } else if (type == ElemType::f16) {
          const auto nan16 = [](uint64_t v) { return (v & 0x7FFFu) > 0x7C00u; };
          same = nan16(ev) && nan16(gv);
        }
      }
      if (!same && maxUlp > 0 && type == ElemType::f32) {
        const auto e32 = static_cast<uint32_t>(ev), g32 = static_cast<uint32_t>(gv);
        // Same sign and both not NaN: the distance of the bit patterns counts ulps.
        if ((e32 >> 31) == (g32 >> 31) && !is_nan_bits(e32) && !is_nan_bits(g32)) {
          // 0x3F800000 and 0x3F800002 are 2 apart. The largest finite value and infinity are 1
          // apart, so a bound of 1 accepts one for the other, while +0 and -0 fail the sign test
          // above.
          const uint32_t d = e32 > g32 ? e32 - g32 : g32 - e32;
          same = d <= static_cast<uint32_t>(maxUlp);
        }
      }
      if (same) continue;
      ++mismatches;
      // Only the first eight mismatches are written out, but all are counted for the headline.
      if (shown++ < 8) {
        // Without the closing std::dec, the index in the next reported line would print in
        // hexadecimal.
        report << "  " << expected.kernel->arrays[a].name << "[" << i << "]: expected 0x"
               << std::hex << std::uppercase << ev << ", got 0x" << gv << std::dec;
        if (!expected.arrays.empty() && expected.is_input(0) &&
            elem_type_size(expected.elem_type(0)) == 4) {
          uint32_t in;
          std::memcpy(&in, expected.arrays[0].data() + i * 4, 4);
          report << " for input " << hex32(in);
        }
        report << '\n';
      }
    }
  }
  if (mismatches == 0) return {};
  return std::string(expected.kernel->name) + ": " + std::to_string(mismatches) +
         " element(s) differ\n" + report.str();
}

// ---- Processes ----------------------------------------------------------------------------

int run_in_child(const std::function<void()>& body, std::chrono::seconds limit) {
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  // Only the calling thread exists in the child, so the body cannot count on worker threads
  // started before the fork.
  if (pid == 0) {
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips the exit handlers and static destructors inherited from the parent, and does not
    // flush stdio, hence the flushes above. HasFailure also sees failures the current test
    // recorded before the fork.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  // A child that hangs is killed after a time limit, so that the test fails instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child still runs, which lets the loop check the deadline; a call
    // interrupted by a signal is simply retried.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Waits for the killed child so that it does not remain as a zombie.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the child process did not end within " << limit.count() << " s";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Death by signal is reported the way a shell does: SIGABRT (6) gives 134, SIGSEGV (11) gives
  // 139. A result of -1 means the fork or wait failed or the time ran out.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace swath::test
