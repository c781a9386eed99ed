// What `swath verify` prints and writes: one table row per kernel as it finishes, the details of
// every failure, and the same as JSON.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "verify/verifier.h"

namespace swath::verify {

struct RunInfo {
  std::string mode;                     // "default sample" or "exhaustive"
  std::vector<std::string> pathLabels;  // every path the run may use, in table order
  std::vector<std::string> pathFiles;
  std::vector<std::string> skipped;  // "avx512: the CPU lacks AVX-512"
  int threads = 0;
};

// "0x42b17217 (88.7228317)"
std::string describe_input(uint32_t bits);

class TableWriter {
 public:
  TableWriter(std::FILE* out, const RunInfo& run);
  void header();
  void row(const KernelReport& report);
  // The failures in detail, then the summary line.
  void footer(const std::vector<KernelReport>& reports, double seconds);

 private:
  std::FILE* out_;
  const RunInfo& run_;
};

void write_json(const std::string& path, const RunInfo& run,
                const std::vector<KernelReport>& reports, double seconds);

}  // namespace swath::verify
