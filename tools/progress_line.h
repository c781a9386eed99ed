// The progress of a command over its kernels: "[ 5/14] SqrtKernel ..." on standard error,
// rewritten in place, and only when standard error is a terminal (a log or a pipe gets none).
#pragma once

#include <cstddef>
#include <string_view>

namespace swath::tools {

class ProgressLine {
 public:
  explicit ProgressLine(std::size_t total);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows that kernel `index` (from 0) of the total, `name`, is under way.
  void show(std::size_t index, std::string_view name);
  // Clears the line, so that a table can follow on the terminal.
  void clear();

 private:
  std::size_t total_;
  bool terminal_;
  std::size_t shown_ = 0;  // the characters on the line
};

}  // namespace swath::tools
