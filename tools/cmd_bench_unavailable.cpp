// swath bench in a build for AArch64: the command takes the same command line as on x86-64, so
// that scripts and --help see the same subcommands everywhere, and says why it measures
// nothing. Its yardsticks (the copies and the bare SLEEF loops a kernel's speed is judged
// against) are x86-64 loops.
#include <CLI/CLI.hpp>
#include <memory>
#include <stdexcept>

#include "bench_options.h"
#include "commands.h"

namespace swath::tools {

Command add_bench_command(CLI::App& parent, const GlobalOptions& /*global*/) {
  CLI::App* app = parent.add_subcommand(
      "bench", "Measure kernels against yardsticks (x86-64 builds only; this build is AArch64)");
  auto options = std::make_shared<BenchOptions>();
  add_bench_options(*app, *options);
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
