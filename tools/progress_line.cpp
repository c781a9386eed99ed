/*
 * Overprints one counter line on a terminal by returning to its start, with spaces covering what a
 * longer previous text would leave behind.
 */
#include "progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace swath::tools {

ProgressLine::ProgressLine(std::size_t total)
    : total_(total), terminal_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(std::size_t index, std::string_view name) {
  if (!terminal_) return;
  const int width = static_cast<int>(std::to_string(total_).size());
  char counter[48];
  std::snprintf(counter, sizeof counter, "[%*zu/%zu] ", width, index + 1, total_);
  std::string line = counter + std::string(name) + " ...";
  const std::size_t shown = line.size();
  line.resize(std::max(line.size(), shown_), ' ');
  std::cerr << '\r' << line << std::flush;
  // The length before padding is stored: after 30 characters and then 20, the next call has only
  // 20 to cover.
  shown_ = shown;
}

void ProgressLine::clear() {
  if (terminal_ && shown_ > 0) std::cerr << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  shown_ = 0;
}

}  // namespace swath::tools
