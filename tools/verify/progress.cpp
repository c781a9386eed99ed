/*
 * Shows how far a run has got and estimates the time left. start_kernel() sets the clock and the
 * input count for one kernel, update() redraws the bar or now and then prints a plain line, and
 * finish_kernel() adds the kernel's inputs and time to the totals that later estimates rest on.
 * shown_ holds the length of the text now on the terminal, so that the next write can cover it.
 */
#include "verify/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace swath::verify {

namespace {

constexpr int kBarWidth = 24;
constexpr double kPlainInterval = 30;  // seconds between plain progress lines

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Below a million the number is written out: 65536 gives "65536", while 4294967296 gives "4.29G".
std::string count_text(double n) {
  char text[32];
  if (n >= 1e9) {
    std::snprintf(text, sizeof text, "%.2fG", n / 1e9);
  } else if (n >= 1e6) {
    std::snprintf(text, sizeof text, "%.1fM", n / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.0f", n);
  }
  return text;
}

}  // namespace

// Rounds before splitting into fields, so 59.6 gives "1:00" and not "0:60". Negative input counts
// as 0.
std::string format_duration(double seconds) {
  const auto s = static_cast<long>(std::lround(std::max(0.0, seconds)));
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  }
  return text;
}

Progress::Progress(std::size_t kernels, bool detailed)
    : kernels_(kernels), detailed_(detailed), terminal_(isatty(STDERR_FILENO) == 1) {}

void Progress::start_kernel(std::size_t index, std::string_view name, uint64_t inputs) {
  index_ = index;
  name_ = name;
  kernelInputs_ = inputs;
  kernelStart_ = lastLine_ = std::chrono::steady_clock::now();
  if (!terminal_) std::cerr << line(0, inputs) << '\n';
  update(0, inputs);
}

std::string Progress::line(uint64_t done, uint64_t total) const {
  // The index is padded to the digits of the total: kernel 4 of 120 gives "[  5/120] ".
  const int width = static_cast<int>(std::to_string(kernels_).size());
  char head[64];
  std::snprintf(head, sizeof head, "[%*zu/%zu] ", width, index_ + 1, kernels_);
  std::string text = head + name_;
  if (done == 0) return text;
  const double elapsed = seconds_since(kernelStart_);
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  const double fraction = total ? static_cast<double>(done) / static_cast<double>(total) : 1;
  if (terminal_) {
    // Truncated, so the bar fills only at the end. done must not exceed total, or the count of
    // dots would go negative.
    const int filled = static_cast<int>(fraction * kBarWidth);
    text += " [" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
  }
  char numbers[160];
  const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
  // Later kernels at the average rate of the whole run so far.
  const double allDone = static_cast<double>(inputsDone_ + done);
  const double allRate = (secondsDone_ + elapsed) > 0 ? allDone / (secondsDone_ + elapsed) : 0;
  // Assumes that later kernels have as many inputs as this one; index_ must be below kernels_, as
  // the subtraction is unsigned. With 50M of 100M inputs done in 5 s on the first of 3 kernels, 5
  // s are left here and 200M / 10M/s = 20 s after it, 25 s in all.
  const double laterInputs =
      static_cast<double>(kernelInputs_) * static_cast<double>(kernels_ - index_ - 1);
  const double allLeft = left + (allRate > 0 ? laterInputs / allRate : 0);
  std::snprintf(numbers, sizeof numbers, " %s/%s inputs, %s/s, %s left (all: %s)",
                count_text(static_cast<double>(done)).c_str(),
                count_text(static_cast<double>(total)).c_str(), count_text(rate).c_str(),
                format_duration(left).c_str(), format_duration(allLeft).c_str());
  return text + numbers;
}

void Progress::update(uint64_t done, uint64_t total) {
  if (!terminal_) {
    if (detailed_ && done > 0 && done < total && seconds_since(lastLine_) >= kPlainInterval) {
      std::cerr << line(done, total) << '\n';
      lastLine_ = std::chrono::steady_clock::now();
    }
    return;
  }
  std::string text = line(done, total);
  const std::size_t length = text.size();
  // Pads with spaces to the previous length, so that no tail of a longer line stays visible.
  text.resize(std::max(length, shown_), ' ');
  std::cerr << '\r' << text << std::flush;
  shown_ = length;
}

void Progress::clear() {
  if (terminal_ && shown_ > 0) std::cerr << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  shown_ = 0;
}

void Progress::finish_kernel(uint64_t inputs) {
  inputsDone_ += inputs;
  secondsDone_ += seconds_since(kernelStart_);
  clear();
}

}  // namespace swath::verify
