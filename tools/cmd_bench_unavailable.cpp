// swath bench in a build for AArch64: the command takes the same command line as on x86-64, so
// that scripts and --help see the same subcommands everywhere, and says why it measures
// nothing. Its yardsticks (the copies and the bare SLEEF loops a kernel's speed is judged
// against) are x86-64 loops.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"

namespace swath::tools {

Command add_bench_command(CLI::App& parent, const GlobalOptions& /*global*/) {
  struct Ignored {
    std::vector<std::string> kernels;
    int64_t length = 0;
    int threads = 0;
    std::string json, svg;
  };
  auto options = std::make_shared<Ignored>();
  CLI::App* app = parent.add_subcommand(
      "bench", "Measure kernels against yardsticks (x86-64 builds only; this build is AArch64)");
  app->add_option("kernels", options->kernels, "Kernels to measure")->type_name("KERNEL");
  app->add_option("--n", options->length, "Elements per job from memory (all threads)")
      ->type_name("N")
      ->check(CLI::Range(int64_t{1}, int64_t{std::numeric_limits<int32_t>::max()}));
  add_threads_option(*app, options->threads);
  add_json_option(*app, options->json);
  app->add_option("--svg", options->svg, "Also draw the ratios as a bar chart in FILE (SVG)")
      ->type_name("FILE");
  app->footer(
      "The yardsticks bench measures against (copies of a kernel's bytes, bare loops of its\n"
      "SLEEF functions) are x86-64 loops, so this AArch64 build has none; swath demo reports\n"
      "throughput on any build.\n"
      "\n"
      "Examples:\n"
      "  swath bench      (says that this build cannot measure)\n"
      "\n"
      "Exit status: 0 for the help alone; 1 otherwise, as this build has no yardsticks; 2 for a\n"
      "bad command line.");
  return {app, [options]() -> int {
            throw std::runtime_error(
                "bench is not built for AArch64: its yardsticks are x86-64 loops; run it on an "
                "x86-64 build (swath demo reports throughput here)");
          }};
}

}  // namespace swath::tools
