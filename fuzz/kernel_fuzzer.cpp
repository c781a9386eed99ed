// Fuzzes the kernel entries of every built row of the kernel table: a kernel, its parameters'
// bits, its input bits and a partition of the indices into ranges handed to up to four workers
// (some ranges left out). Each wider library (AVX2, then libswath.so at the widest path the CPU
// has) must agree with the scalar library, and no library may touch an element it was not
// handed: the arrays lie between inaccessible pages, pages holding no handed-out element are
// made inaccessible, and elements left out must keep their bytes. The packing kernels' checked
// buffers get fuzzed lengths, windows and safety handles (version words with permission bits,
// stale generations, no version word at all): every library must end the job the same way, and
// with one worker with the same message and the same elements written.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "element_bits.h"
#include "guarded_array.h"
#include "swath/engine.h"

namespace {

using swath::KernelInfo;
using swath::fuzz::GuardedArray;
using swath::tools::float_ulp_distance;
using swath::tools::is_nan_element;

constexpr int kWorkers = 4;
constexpr int64_t kMaxLength = 3000;
constexpr std::byte kUntouched{0xa5};  // what output elements hold before the job

// How the wider paths' outputs are judged against the scalar library's, by the kernel's class.
enum class Judgement {
  bits,            // exact, NaNs included
  bitsButNanBits,  // exact, except that any NaN matches any NaN
  nearScalar,      // SLEEF and ULP bounds: both paths within the bound of the true value, so
                   // within twice the bound (and one step) of each other, NaN as NaN
  boundsOnly,      // steps kernels, whose distance a cancelling step magnifies: only that
                   // nothing outside the handed-out elements is touched
};

Judgement judgement(const KernelInfo& kernel) {
  switch (kernel.accuracy.cls) {
    case swath::AccuracyClass::exact:
      return kernel.accuracy.nanBitsFixed ? Judgement::bits : Judgement::bitsButNanBits;
    case swath::AccuracyClass::sleef:
    case swath::AccuracyClass::ulp:
      return Judgement::nearScalar;
    case swath::AccuracyClass::steps:
      return Judgement::boundsOnly;
  }
  return Judgement::boundsOnly;
}

struct Variant {
  std::string file;
  swath::Library library;
  swath::Engine engine;
  Variant(const std::string& dir, const std::string& name)
      : file(name), library(swath::Library::open(dir + "/" + name)), engine(library, {kWorkers}) {}
};

std::vector<std::unique_ptr<Variant>> variants;  // the scalar library first
std::vector<const KernelInfo*> rows;             // built by every variant

swath::ElemType array_type(const KernelInfo&, const swath::ArrayInfo& array) { return array.type; }

std::size_t param_size(swath::ParamType type) {
  return type == swath::ParamType::f32 || type == swath::ParamType::i32 ? 4 : 1;
}

[[noreturn]] void fail(const KernelInfo& kernel, const std::string& what) {
  std::fprintf(stderr, "kernel_fuzzer: %s: %s\n", std::string(kernel.name).c_str(), what.c_str());
  std::abort();
}

// The descriptor of a checked buffer but for its element address, and the word its handle
// points to.
struct CheckedSetup {
  int32_t length = 0, minIndex = 0, maxIndex = -1;
  uint32_t version = 0, word = 0;
  bool noVersionWord = false;
};

// One job as drawn from the fuzzer's input.
struct Case {
  const KernelInfo* kernel;
  int64_t length;
  bool alignEnd, inPlace;
  std::vector<uint64_t> record;
  std::vector<CheckedSetup> checked;  // per array; used for the checked ones
  swath::RunOptions options;
  std::vector<bool> handed;
  std::vector<uint8_t> inputBits;
};

// Mostly the whole array with a handle that passes; otherwise a shorter buffer, a narrower (or
// empty, or outside) window, permission bits, a stale generation or no version word.
CheckedSetup draw_checked(FuzzedDataProvider& in, int64_t length) {
  CheckedSetup s;
  const auto n = static_cast<int32_t>(length);
  const auto mode = in.ConsumeIntegral<uint8_t>();
  s.length = mode & 1 ? in.ConsumeIntegralInRange<int32_t>(0, n) : n;
  s.minIndex = 0;
  s.maxIndex = s.length - 1;
  if (mode & 2) {
    s.minIndex = in.ConsumeIntegralInRange<int32_t>(0, std::max(0, s.length));
    s.maxIndex = in.ConsumeIntegralInRange<int32_t>(s.minIndex - 1, std::max(0, s.length) - 1);
  }
  if ((mode & 0x0c) == 0x0c) s.maxIndex = s.length + in.ConsumeIntegralInRange<int32_t>(0, 9);
  s.version = static_cast<uint32_t>(in.ConsumeIntegral<uint8_t>()) << 3;
  s.word = s.version;
  if (mode & 0x10) s.word |= (mode >> 5) & 7;  // permission and mark bits
  if ((mode & 0x60) == 0x60) s.word += 8;      // a later generation: stale
  s.noVersionWord = (mode & 0xe0) == 0xe0;
  return s;
}

Case draw(FuzzedDataProvider& in) {
  Case c;
  c.kernel = rows[in.ConsumeIntegralInRange<std::size_t>(0, rows.size() - 1)];
  const KernelInfo& k = *c.kernel;
  c.length = in.ConsumeIntegralInRange<int64_t>(0, kMaxLength);
  const int workers = in.ConsumeIntegralInRange(1, kWorkers);
  c.alignEnd = in.ConsumeBool();
  // In place: one input and one output array of the same type, at the same address.
  c.inPlace = in.ConsumeBool() && k.arrays.size() == 2 && k.input == k.output;
  c.record.assign((k.jobSize + 7) / 8, 0);
  for (const swath::ParamInfo& p : k.params) {
    std::vector<uint8_t> bits = in.ConsumeBytes<uint8_t>(param_size(p.type));
    bits.resize(param_size(p.type));
    if (p.type == swath::ParamType::b8) bits[0] &= 1;
    std::memcpy(reinterpret_cast<char*>(c.record.data()) + p.offset, bits.data(), bits.size());
  }
  c.checked.resize(k.arrays.size());
  for (std::size_t a = 0; a < k.arrays.size(); ++a) {
    if (k.arrays[a].checked) c.checked[a] = draw_checked(in, c.length);
  }
  // Ranges of about `base` elements; each byte picks the worker, leaves one in eight out, and
  // shortens the range by up to seven eighths.
  const int32_t base = in.ConsumeIntegralInRange<int32_t>(1, 600);
  c.options.schedule.resize(static_cast<std::size_t>(workers));
  c.handed.assign(static_cast<std::size_t>(c.length), false);
  for (int32_t at = 0; at < c.length;) {
    const auto b = in.ConsumeIntegral<uint8_t>();
    const int32_t size = std::max(1, base - (b >> 5) * base / 8);
    const auto end = static_cast<int32_t>(std::min<int64_t>(c.length, at + size));
    if ((b & 0x1c) != 0x1c) {
      c.options.schedule[(b & 3) % workers].push_back({at, end});
      std::fill(c.handed.begin() + at, c.handed.begin() + end, true);
    }
    at = end;
  }
  c.inputBits = in.ConsumeRemainingBytes<uint8_t>();
  if (c.inputBits.empty()) c.inputBits.push_back(0);
  return c;
}

struct Outcome {
  swath::JobResult result;
  std::vector<std::vector<std::byte>> before, after;  // each array's bytes around the job
};

Outcome run(Variant& v, const Case& c) {
  const KernelInfo& k = *c.kernel;
  const auto length = static_cast<std::size_t>(c.length);
  std::vector<std::unique_ptr<GuardedArray>> arrays;
  std::vector<uint64_t> record = c.record;
  std::vector<uint32_t> versionWords(k.arrays.size());
  std::size_t filled = 0;
  for (const swath::ArrayInfo& a : k.arrays) {
    const std::size_t size = swath::elem_type_size(array_type(k, a));
    if (c.inPlace && !arrays.empty()) {
      arrays.push_back(nullptr);  // the output is the input
    } else {
      arrays.push_back(std::make_unique<GuardedArray>(length, size, c.alignEnd));
      std::byte* bytes = arrays.back()->data();
      const bool input = a.read();
      for (std::size_t i = 0; i < arrays.back()->bytes(); ++i, ++filled)
        bytes[i] = input ? std::byte(c.inputBits[filled % c.inputBits.size()]) : kUntouched;
    }
    std::byte* address = (arrays.back() ? arrays.back() : arrays.front())->data();
    char* field = reinterpret_cast<char*>(record.data()) + a.offset;
    if (!a.checked) {
      std::memcpy(field, &address, sizeof address);
      continue;
    }
    const std::size_t index = static_cast<std::size_t>(&a - k.arrays.data());
    const CheckedSetup& s = c.checked[index];
    versionWords[index] = s.word;
    const swath::CheckedBuffer buffer{
        address,
        s.length,
        s.minIndex,
        s.maxIndex,
        {s.noVersionWord ? nullptr : &versionWords[index], s.version, 0},
        0};
    std::memcpy(field, &buffer, sizeof buffer);
  }
  Outcome o;
  for (const auto& a : arrays) {
    if (a) o.before.emplace_back(a->data(), a->data() + a->bytes());
  }
  for (const auto& a : arrays) {
    if (a) a->protect_all_but(c.handed);
  }
  o.result = v.engine.run(k, record.data(), c.length, c.options);
  for (const auto& a : arrays) {
    if (!a) continue;
    a->unprotect();
    o.after.emplace_back(a->data(), a->data() + a->bytes());
  }
  return o;
}

std::string hex(const std::byte* element, std::size_t size) {
  std::string out = "0x";
  char digits[3];
  for (std::size_t i = size; i-- > 0;) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(element[i]));
    out += digits;
  }
  return out;
}

void compare(const Case& c, const Variant& wide, const Outcome& reference, const Outcome& got) {
  const KernelInfo& k = *c.kernel;
  // Which element aborts a job first depends on the path and on the workers' timing, so only
  // the outcome itself must agree.
  if (got.result.status != reference.result.status) {
    fail(k, wide.file + " ends the job with \"" + got.result.describe() +
                "\", the scalar library with \"" + reference.result.describe() + "\"");
  }
  // With one worker an abort is where the path meets it first, the same on every path.
  const bool oneWorker = c.options.schedule.size() == 1;
  if (oneWorker && got.result.describe() != reference.result.describe()) {
    fail(k, wide.file + " ends the job with \"" + got.result.describe() +
                "\", the scalar library with \"" + reference.result.describe() + "\"");
  }
  const bool judged = got.result.ok() || (oneWorker && got.result.aborted());
  const Judgement judge = judgement(k);
  std::size_t index = 0;
  for (std::size_t a = 0; a < k.arrays.size(); ++a) {
    if (c.inPlace && a > 0) break;
    const swath::ElemType type = array_type(k, k.arrays[a]);
    const std::size_t size = swath::elem_type_size(type);
    for (std::size_t i = 0; i < static_cast<std::size_t>(c.length); ++i) {
      const std::byte* was = &got.before[index][i * size];
      const std::byte* now = &got.after[index][i * size];
      const std::byte* want = &reference.after[index][i * size];
      auto where = [&] { return std::string(k.arrays[a].name) + "[" + std::to_string(i) + "]"; };
      if (!c.handed[i] && std::memcmp(was, now, size) != 0) {
        fail(k, wide.file + " wrote " + where() + ", which was not handed out");
      }
      if (!c.handed[i] || !judged || judge == Judgement::boundsOnly) continue;
      if (std::memcmp(now, want, size) == 0) continue;
      if (judge != Judgement::bits && is_nan_element(type, now) && is_nan_element(type, want))
        continue;
      if (judge == Judgement::nearScalar && type == swath::ElemType::f32 &&
          !is_nan_element(type, now) && !is_nan_element(type, want) &&
          float_ulp_distance(now, want) <= static_cast<uint64_t>(2 * k.accuracy.boundUlp + 1)) {
        continue;
      }
      fail(k, wide.file + " gives " + where() + " = " + hex(now, size) + ", the scalar library " +
                  hex(want, size) + " (input " + hex(&got.before[0][i * size], size) + ")");
    }
    ++index;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("SWATH_FUZZ_LIBRARY_DIR");
  const std::string libraries = dir ? dir : SWATH_FUZZ_LIBRARY_DIR;
  for (const char* file : {"libswath-scalar.so", "libswath-avx2.so", "libswath.so"})
    variants.push_back(std::make_unique<Variant>(libraries, file));
  for (const KernelInfo& k : swath::kernel_table()) {
    bool usable = !k.arrays.empty();
    for (const auto& v : variants) usable = usable && v->library.built(k);
    if (usable) rows.push_back(&k);
  }
  std::fprintf(stderr, "kernel_fuzzer: %zu kernels from %s\n", rows.size(), libraries.c_str());
  if (rows.empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const Case c = draw(in);
  const Outcome reference = run(*variants.front(), c);
  for (std::size_t v = 0; v < variants.size(); ++v) {
    const Outcome got = v == 0 ? reference : run(*variants[v], c);
    compare(c, *variants[v], reference, got);
  }
  return 0;
}
