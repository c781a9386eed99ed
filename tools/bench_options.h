// The command line of swath bench, shared by the x86-64 command (cmd_bench.cpp) and the AArch64
// one that says it cannot measure (cmd_bench_unavailable.cpp), so that both take the same words.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "commands.h"

namespace swath::tools {

struct BenchOptions {
  std::vector<std::string> kernels;  // empty: every built kernel
  int64_t length = int64_t{64} << 20;
  int threads = 0;  // 0: all hardware threads
  std::string json, svg;
};

inline void add_bench_options(CLI::App& app, BenchOptions& options) {
  app.add_option("kernels", options.kernels, "Kernels to measure (default: every built one)")
      ->type_name("KERNEL");
  app.add_option("--n", options.length, "Elements per job from memory (all threads)")
      ->type_name("N")
      ->check(CLI::Range(int64_t{1}, int64_t{std::numeric_limits<int32_t>::max()}))
      ->capture_default_str();
  add_threads_option(app, options.threads);
  add_json_option(app, options.json);
  app.add_option("--svg", options.svg, "Also draw the ratios as a bar chart in FILE (SVG)")
      ->type_name("FILE");
}

}  // namespace swath::tools
