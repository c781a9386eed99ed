// The subcommands of the swath command. Each adds itself to the top-level App and hands back
// the function that runs it once the command line has been parsed.
#pragma once

#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace swath::tools {

struct GlobalOptions {
  std::string library;  // --library; empty for the libswath.so beside the executable
};

struct Command {
  CLI::App* app;
  std::function<int()> run;  // the exit status; throws UsageError or std::exception on failure
};

// Options several commands share: --threads N, from 1 to the engine's limit (left 0 for all
// threads), and --json FILE.
void add_threads_option(CLI::App& app, int& threads);
void add_json_option(CLI::App& app, std::string& path);

Command add_list_command(CLI::App& parent, const GlobalOptions& global);
Command add_run_command(CLI::App& parent, const GlobalOptions& global);
Command add_demo_command(CLI::App& parent, const GlobalOptions& global);
Command add_verify_command(CLI::App& parent, const GlobalOptions& global);
Command add_bench_command(CLI::App& parent, const GlobalOptions& global);

}  // namespace swath::tools
