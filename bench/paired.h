// Two kinds of job timed side by side: alternating in batches on the same buffers, so that both
// see the same machine. On a busy one, separate benchmarks of the two differ by more than the
// distance between them; the paired medians do not.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace swath::bench {

// The median time per job of each, in nanoseconds.
struct PairedTimes {
  double first = 0, second = 0;
};

// Each benchmark iteration runs a batch of `batchSize` calls of `first` and one of `second`,
// in alternating order so that neither always runs right after the other. A call returns false
// when its job did not complete; the benchmark is then skipped and the times are zero. Batches
// should last a few microseconds at least, so that reading the clock costs little beside them.
template <class First, class Second>
PairedTimes time_paired(benchmark::State& state, int batchSize, First&& first, Second&& second) {
  using Clock = std::chrono::steady_clock;
  const auto batch = [&](bool ofFirst) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < batchSize; ++i) {
      if (!(ofFirst ? first() : second())) return -1.0;
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / batchSize;
  };
  std::vector<double> firstTimes, secondTimes;
  bool firstFirst = false;
  for (auto _ : state) {
    firstFirst = !firstFirst;
    const double a = batch(firstFirst);
    const double b = batch(!firstFirst);
    if (a < 0 || b < 0) {
      state.SkipWithError("job did not complete");
      return {};
    }
    firstTimes.push_back(firstFirst ? a : b);
    secondTimes.push_back(firstFirst ? b : a);
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  return {median(firstTimes), median(secondTimes)};
}

// Each benchmark iteration runs one batch of `batchSize` calls of every subject, in an order
// that rotates from one iteration to the next. Returns each subject's median time per call in
// nanoseconds, or an empty vector (the benchmark skipped) when a call returned false.
inline std::vector<double> time_rotating(benchmark::State& state, int batchSize,
                                         const std::vector<std::function<bool()>>& subjects) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::vector<double>> times(subjects.size());
  std::size_t first = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < subjects.size(); ++k) {
      const std::size_t i = (first + k) % subjects.size();
      const Clock::time_point start = Clock::now();
      for (int b = 0; b < batchSize; ++b) {
        if (!subjects[i]()) {
          state.SkipWithError("job did not complete");
          return {};
        }
      }
      times[i].push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                         batchSize);
    }
    first = (first + 1) % subjects.size();
  }
  std::vector<double> medians;
  for (std::vector<double>& t : times) {
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    medians.push_back(t[t.size() / 2]);
  }
  return medians;
}

}  // namespace swath::bench
