// Progress of a verify run on stderr: a bar rewritten in place on a terminal (inputs done, rate,
// time left), plain lines otherwise.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace swath::verify {

class Progress {
 public:
  // `kernels` kernels of `inputsPerKernel` inputs each (for the overall time left); `detailed`
  // also prints plain lines within a kernel (long runs), not only one line per kernel.
  Progress(std::size_t kernels, bool detailed);

  void start_kernel(std::size_t index, std::string_view name, uint64_t inputs);
  void update(uint64_t done, uint64_t total);
  // Clears the bar, so that a table row can follow on the terminal.
  void clear();
  void finish_kernel(uint64_t inputs);

 private:
  std::string line(uint64_t done, uint64_t total) const;

  std::size_t kernels_;
  bool detailed_, terminal_;
  std::size_t index_ = 0;
  std::string name_;
  std::size_t shown_ = 0;
  uint64_t inputsDone_ = 0;  // by finished kernels
  double secondsDone_ = 0;
  uint64_t kernelInputs_ = 0;
  std::chrono::steady_clock::time_point kernelStart_, lastLine_;
};

// "1:02:03", "4:05"
std::string format_duration(double seconds);

}  // namespace swath::verify
