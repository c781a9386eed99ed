#include "swath_main.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "cli_error.h"
#include "commands.h"
#include "swath/engine.h"

namespace swath::tools {

namespace {

// Every failure is one line: "swath: <what went wrong>".
void report(std::string message) {
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::cerr << "swath: " << message << '\n';
}

}  // namespace

void add_threads_option(CLI::App& app, int& threads) {
  app.add_option("--threads", threads, "Worker threads (default: all)")
      ->check(CLI::Range(1, kMaxEngineThreads));
}

void add_json_option(CLI::App& app, std::string& path) {
  app.add_option("--json", path, "Also write the results to FILE as JSON")->type_name("FILE");
}

int swath_main(int argc, char** argv) {
  CLI::App app{"List, run and check the element-wise kernels of libswath.so.", "swath"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("swath ") + SWATH_VERSION_STRING);
  app.fallthrough();  // --library is accepted after the subcommand too
  GlobalOptions global;
  app.add_option("--library", global.library,
                 "The libswath.so to load (default: the one beside this executable, or in the "
                 "lib directory of an installed one)")
      ->type_name("PATH");
  const std::vector<Command> commands{add_list_command(app, global), add_run_command(app, global),
                                      add_demo_command(app, global),
                                      add_verify_command(app, global)};
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
    report(e.what());
    return 2;
  }
  try {
    for (const Command& command : commands) {
      if (command.app->parsed()) return command.run();
    }
  } catch (const UsageError& e) {
    report(e.what());
    return 2;
  } catch (const std::exception& e) {
    report(e.what());
    return 1;
  }
  return 2;  // unreachable: CLI11 requires one subcommand
}

}  // namespace swath::tools
