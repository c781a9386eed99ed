// The shape of the element loop, measured on Neg written out directly: four loads, then four
// ops and stores per block of four vectors ("block4", the library's former shape) against one
// vector loaded, negated and stored per step ("single", the shape of the library's loop and of
// the reference loops) and four such steps per iteration ("unrolled4"). At 64M on one thread
// (memory bound) and 16K in cache, at AVX-512 and AVX2.
//
//   swath-bench-loop-shape [--benchmark_filter=...] [--benchmark_format=json]
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstdint>
#include <string>

#include "bench_data.h"

namespace swath::bench {
namespace {

using Loop = void (*)(const float* in, float* out, int64_t n);

__attribute__((target("avx512f,avx512dq"))) void tail512(const float* in, float* out, int64_t i,
                                                         int64_t n) {
  const __m512 sign = _mm512_set1_ps(-0.0f);
  for (; i + 16 <= n; i += 16)
    _mm512_storeu_ps(out + i, _mm512_xor_ps(_mm512_loadu_ps(in + i), sign));
  if (i < n) {
    const __mmask16 m = static_cast<__mmask16>((1u << (n - i)) - 1);
    _mm512_mask_storeu_ps(out + i, m, _mm512_xor_ps(_mm512_maskz_loadu_ps(m, in + i), sign));
  }
}

__attribute__((target("avx512f,avx512dq"))) void block4_512(const float* in, float* out,
                                                            int64_t n) {
  const __m512 sign = _mm512_set1_ps(-0.0f);
  int64_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512 a = _mm512_loadu_ps(in + i), b = _mm512_loadu_ps(in + i + 16);
    const __m512 c = _mm512_loadu_ps(in + i + 32), d = _mm512_loadu_ps(in + i + 48);
    _mm512_storeu_ps(out + i, _mm512_xor_ps(a, sign));
    _mm512_storeu_ps(out + i + 16, _mm512_xor_ps(b, sign));
    _mm512_storeu_ps(out + i + 32, _mm512_xor_ps(c, sign));
    _mm512_storeu_ps(out + i + 48, _mm512_xor_ps(d, sign));
  }
  tail512(in, out, i, n);
}

__attribute__((target("avx512f,avx512dq"))) void single_512(const float* in, float* out,
                                                            int64_t n) {
  tail512(in, out, 0, n);
}

__attribute__((target("avx512f,avx512dq"))) void unrolled4_512(const float* in, float* out,
                                                               int64_t n) {
  const __m512 sign = _mm512_set1_ps(-0.0f);
  int64_t i = 0;
  for (; i + 64 <= n; i += 64) {
    for (int u = 0; u < 64; u += 16)
      _mm512_storeu_ps(out + i + u, _mm512_xor_ps(_mm512_loadu_ps(in + i + u), sign));
  }
  tail512(in, out, i, n);
}

__attribute__((target("avx2"))) void tail256(const float* in, float* out, int64_t i, int64_t n) {
  const __m256 sign = _mm256_set1_ps(-0.0f);
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_ps(out + i, _mm256_xor_ps(_mm256_loadu_ps(in + i), sign));
  for (; i < n; ++i) out[i] = -in[i];
}

__attribute__((target("avx2"))) void block4_256(const float* in, float* out, int64_t n) {
  const __m256 sign = _mm256_set1_ps(-0.0f);
  int64_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256 a = _mm256_loadu_ps(in + i), b = _mm256_loadu_ps(in + i + 8);
    const __m256 c = _mm256_loadu_ps(in + i + 16), d = _mm256_loadu_ps(in + i + 24);
    _mm256_storeu_ps(out + i, _mm256_xor_ps(a, sign));
    _mm256_storeu_ps(out + i + 8, _mm256_xor_ps(b, sign));
    _mm256_storeu_ps(out + i + 16, _mm256_xor_ps(c, sign));
    _mm256_storeu_ps(out + i + 24, _mm256_xor_ps(d, sign));
  }
  tail256(in, out, i, n);
}

__attribute__((target("avx2"))) void single_256(const float* in, float* out, int64_t n) {
  tail256(in, out, 0, n);
}

__attribute__((target("avx2"))) void unrolled4_256(const float* in, float* out, int64_t n) {
  const __m256 sign = _mm256_set1_ps(-0.0f);
  int64_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int u = 0; u < 32; u += 8)
      _mm256_storeu_ps(out + i + u, _mm256_xor_ps(_mm256_loadu_ps(in + i + u), sign));
  }
  tail256(in, out, i, n);
}

struct ShapeCase {
  const char* isa;  // as __builtin_cpu_supports names it
  const char* shape;
  Loop loop;
};

constexpr ShapeCase kCases[] = {
    {"avx512f", "block4", block4_512},       {"avx512f", "single", single_512},
    {"avx512f", "unrolled4", unrolled4_512}, {"avx2", "block4", block4_256},
    {"avx2", "single", single_256},          {"avx2", "unrolled4", unrolled4_256},
};

// Input and output buffers both start on a page. `shift` moves the output up by that many
// floats: with none, each store shares its address bits below 4 KiB with the loads that follow
// it, which the CPU may take for a dependency.
void run_loop(benchmark::State& state, const ShapeCase& c, int64_t length, int64_t shift) {
  __builtin_cpu_init();
  const bool supported = std::string(c.isa) == "avx512f" ? __builtin_cpu_supports("avx512f")
                                                         : __builtin_cpu_supports("avx2");
  if (!supported) {
    state.SkipWithError("the CPU lacks this instruction set");
    return;
  }
  const float* in = input(length, Inputs::any);
  float* out = output(length + shift) + shift;
  for (auto _ : state) {
    c.loop(in, out, length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * length * int64_t{2 * sizeof(float)});
}

void register_all() {
  struct Size {
    const char* tag;
    int64_t length;
    int64_t shift;
  };
  static const Size sizes[] = {{"16K", int64_t{16} << 10, 0},
                               {"16K/output_shifted_1K", int64_t{16} << 10, 256},
                               {"64M", int64_t{64} << 20, 0},
                               {"64M/output_shifted_1K", int64_t{64} << 20, 256}};
  for (const Size& size : sizes) {
    for (const ShapeCase& c : kCases) {
      const std::string name =
          std::string("LoopShape/Neg/") + c.isa + "/" + c.shape + "/" + size.tag + "/1thread";
      auto* b = benchmark::RegisterBenchmark(name.c_str(), [&c, &size](benchmark::State& s) {
        run_loop(s, c, size.length, size.shift);
      });
      if (size.length > (1 << 20)) b->MinTime(0.5)->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace
}  // namespace swath::bench

int main(int argc, char** argv) {
  swath::bench::register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
