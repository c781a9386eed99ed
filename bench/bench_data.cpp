// Benchmark buffers and the float kernel cases.
#include "bench_data.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace swath::bench {
namespace {

float* allocate_touched(int64_t length) {
  const std::size_t bytes = (static_cast<std::size_t>(length) * sizeof(float) + 4095) / 4096 * 4096;
  auto* p = static_cast<float*>(std::aligned_alloc(4096, bytes));
  if (!p) std::abort();
  std::memset(p, 0, bytes);  // every page is faulted in before any timing
  return p;
}

}  // namespace

std::string library_path() {
  const char* custom = std::getenv("SWATH_BENCH_LIBRARY");
  return custom && *custom ? custom : SWATH_LIBRARY_DIR "/libswath.so";
}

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

const float* input(int64_t length, Inputs kind) {
  static std::map<std::pair<int64_t, Inputs>, float*> cache;
  float*& p = cache[{length, kind}];
  if (!p) {
    p = allocate_touched(length);
    uint64_t state = 0x9e3779b97f4a7c15u;
    for (int64_t i = 0; i < length; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      const float u = static_cast<float>(state >> 40) * 0x1p-24f;  // [0, 1)
      p[i] = kind == Inputs::mixed ? (u - 0.5f) * 16.0f : 0x1p-10f + u * 1024.0f;
    }
  }
  return p;
}

float* output(int64_t length) {
  static std::map<int64_t, float*> cache;
  float*& p = cache[length];
  if (!p) p = allocate_touched(length);
  return p;
}

const std::vector<KernelCase>& kernel_cases() {
  static const std::vector<KernelCase> cases = {
      {"NegKernel", Inputs::mixed, {}},
      {"AbsKernel", Inputs::mixed, {}},
      {"FloorKernel", Inputs::mixed, {}},
      {"RoundKernel", Inputs::mixed, {}},
      {"ClipKernel", Inputs::mixed, {{"minValue", -1.0f}, {"maxValue", 6.0f}}},
      {"AffineKernel", Inputs::mixed, {{"alpha", 1.5f}, {"beta", 0.5f}}},
      {"SqrtKernel", Inputs::positive, {}},
  };
  return cases;
}

const KernelCase& kernel_case(std::string_view name) {
  for (const KernelCase& c : kernel_cases()) {
    if (c.name == name) return c;
  }
  std::abort();
}

std::string fill_record(const KernelCase& c, const KernelInfo& info, const float* in, float* out,
                        std::byte (&record)[256]) {
  std::memset(record, 0, sizeof record);
  if (info.jobSize > sizeof record) return "job record larger than expected";
  for (const ArrayInfo& array : info.arrays) {
    const void* address = array.name == "input" ? static_cast<const void*>(in) : out;
    if (array.checked || (array.name != "input" && array.name != "output"))
      return "only plain input/output arrays are set up here";
    std::memcpy(record + array.offset, &address, sizeof address);
  }
  for (const ParamInfo& param : info.params) {
    const Param* value = nullptr;
    for (const Param& p : c.params) value = p.name == param.name ? &p : value;
    if (!value || param.type != ParamType::f32) return "parameter missing from the case table";
    std::memcpy(record + param.offset, &value->value, sizeof(float));
  }
  return {};
}

}  // namespace swath::bench
