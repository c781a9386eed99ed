// A C++ program on Swath's engine, built against an installed prefix with find_package(swath):
// runs a few kernels on the engine's threads and checks what they computed.
//
//   engine_example [path/to/libswath.so]   (default: the library of the prefix it was built
//   against)
#include <cmath>
#include <cstdio>
#include <vector>

#include "swath/engine.h"

namespace {

int failures = 0;

void report(const char* kernel, const swath::JobResult& result, int wrong) {
  std::printf("%s: %s, %d wrong\n", kernel, result.describe().c_str(), wrong);
  if (!result.ok() || wrong) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const swath::Library library = swath::Library::open(argc > 1 ? argv[1] : SWATH_KERNEL_LIBRARY);
    swath::Engine engine(library, {.threads = 4});
    std::printf("engine %s on %d threads\n", swath::swath_version(), engine.threads());
    const int n = 1 << 20;

    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) x[i] = static_cast<float>(i) * 0.25f;
    swath::UnaryF32Job sqrtJob{x.data(), y.data()};
    swath::JobResult r = engine.run("SqrtKernel", &sqrtJob, n);
    int wrong = 0;
    for (int i = 0; i < n; ++i) wrong += y[i] != std::sqrt(x[i]);
    report("SqrtKernel", r, wrong);

    swath::ClipJob clipJob{x.data(), y.data(), 1.0f, 100.0f};
    r = engine.run("ClipKernel", &clipJob, n, {.threads = 2, .rangeSize = 65536});
    wrong = 0;
    for (int i = 0; i < n; ++i) wrong += y[i] != std::fmin(std::fmax(x[i], 1.0f), 100.0f);
    report("ClipKernel", r, wrong);

    std::vector<int32_t> sequence(1000);
    swath::RangeI32Job rangeJob{sequence.data(), -7, 3};
    r = engine.run("RangeIntKernel", &rangeJob, static_cast<int64_t>(sequence.size()));
    wrong = 0;
    for (int i = 0; i < 1000; ++i) wrong += sequence[i] != -7 + 3 * i;
    report("RangeIntKernel", r, wrong);
  } catch (const swath::Error& e) {
    std::fprintf(stderr, "engine_example: %s\n", e.what());
    return 1;
  }
  return failures ? 1 : 0;
}
