// Benchmark buffers and the float kernel cases.
#include "bench_data.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "accuracy/split_mix64.h"
#include "ordinary_input.h"

namespace swath::bench {
namespace {

// Rounds the size up to whole 4096-byte pages, since aligned_alloc expects a multiple of the
// alignment: 16 floats (64 bytes) take 4096. A failed allocation ends the process, so callers
// never see null. The caches below keep what they get and never free it.
std::byte* allocate_touched(std::size_t bytes) {
  bytes = (bytes + 4095) / 4096 * 4096;
  auto* p = static_cast<std::byte*>(std::aligned_alloc(4096, bytes));
  if (!p) std::abort();
  std::memset(p, 0, bytes);  // every page is faulted in before any timing
  return p;
}

}  // namespace

std::string library_path() {
  const char* custom = std::getenv("SWATH_BENCH_LIBRARY");
  return custom && *custom ? custom : SWATH_LIBRARY_DIR "/libswath.so";
}

// A failure to load the library or start the engine is kept as text rather than thrown. Callers
// must test `engine` before use: `library` may be set even when `engine` is null.
Harness& harness() {
  static Harness h = [] {
    Harness made;
    try {
      made.library = std::make_unique<Library>(Library::open(library_path()));
      const char* threads = std::getenv("SWATH_BENCH_THREADS");
      made.engine = std::make_unique<Engine>(
          *made.library,
          EngineOptions{.threads = threads ? std::atoi(threads) : hardware_threads()});
    } catch (const std::exception& e) {
      made.error = e.what();
      made.engine.reset();
    }
    return made;
  }();
  return h;
}

const std::byte* input(int64_t length, ElemType type, Inputs kind) {
  static std::map<std::tuple<int64_t, ElemType, Inputs>, std::byte*> cache;
  // A new key maps to a null pointer, which marks a buffer still to be filled. `p` refers into the
  // map, so assigning it also updates the cache.
  std::byte*& p = cache[{length, type, kind}];
  if (!p) {
    const std::size_t size = elem_type_size(type);
    p = allocate_touched(static_cast<std::size_t>(length) * size);
    // The fixed seed gives every run the same data.
    accuracy::SplitMix64 random(1);
    for (int64_t i = 0; i < length; ++i) {
      const uint64_t state = random.next();
      if (type == ElemType::f32) {
        // The shift keeps 24 bits, which a float holds exactly, so u is at most 1 - 2^-24 and
        // never rounds up to 1.
        const float u = static_cast<float>(state >> 40) * 0x1p-24f;  // [0, 1)
        const float x = yardsticks::ordinary_input(kind, u);
        std::memcpy(p + i * 4, &x, 4);
      } else {
        const uint64_t bits = state >> 11;
        std::memcpy(p + static_cast<std::size_t>(i) * size, &bits, size);
      }
    }
  }
  return p;
}

const float* input(int64_t length, Inputs kind) {
  return reinterpret_cast<const float*>(input(length, ElemType::f32, kind));
}

std::byte* output_bytes(int64_t length, int slot) {
  static std::map<std::pair<int64_t, int>, std::byte*> cache;
  // The key has no element type, so kernels of different types share a buffer at 8 bytes per
  // element, and earlier results stay in it.
  std::byte*& p = cache[{length, slot}];
  if (!p) p = allocate_touched(static_cast<std::size_t>(length) * 8);
  return p;
}

float* output(int64_t length) { return reinterpret_cast<float*>(output_bytes(length)); }

Inputs inputs_for(const KernelInfo& info) { return info.domain; }

const std::vector<std::string_view>& arithmetic_kernels() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> arith;
    for (const KernelInfo& k : kernel_table())
      if (k.family == "arith") arith.push_back(k.name);
    return arith;
  }();
  return names;
}

std::string fill_record(const KernelInfo& info, int64_t length, std::byte (&record)[256]) {
  std::memset(record, 0, sizeof record);
  if (info.jobSize > sizeof record) return "job record larger than expected";
  // Static because the record keeps this address after the function returns.
  static const uint32_t versionWord = 0;
  int slot = 0;
  bool inputTaken = false;
  for (const ArrayInfo& array : info.arrays) {
    // A second input gets a buffer of its own, so that it is read from memory too.
    const bool sharedInput = array.role == ArrayRole::in && !std::exchange(inputTaken, true);
    void* address = sharedInput
                        ? const_cast<std::byte*>(input(length, array.type, inputs_for(info)))
                        : output_bytes(length, slot++);
    if (array.checked) {
      const auto n = static_cast<int32_t>(length);
      // For 16 elements the numbers are 16, 0 and 15. The length must fit in int32_t.
      const CheckedBuffer buffer{address, n, 0, n - 1, {&versionWord, 0, 0}, 0};
      std::memcpy(record + array.offset, &buffer, sizeof buffer);
    } else {
      std::memcpy(record + array.offset, &address, sizeof address);
    }
  }
  // Only the conversion matching the parameter's type is stored; a parameter of another type keeps
  // the zeros from the memset.
  for (const ParamInfo& param : info.params) {
    const auto f = static_cast<float>(param.usual);
    const auto i = static_cast<int32_t>(param.usual);
    const auto b = static_cast<uint8_t>(param.usual);
    if (param.type == ParamType::f32) std::memcpy(record + param.offset, &f, sizeof f);
    if (param.type == ParamType::i32) std::memcpy(record + param.offset, &i, sizeof i);
    if (param.type == ParamType::u8 || param.type == ParamType::b8)
      record[param.offset] = std::byte{b};
  }
  return {};
}

}  // namespace swath::bench
