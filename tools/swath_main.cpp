/*
 * Builds the command line from shared global options and a list of subcommand entries, parses the
 * arguments and runs the entry whose subcommand was given. When parsing fails, the raw arguments
 * are walked again to name the unknown word, with the parser's own message as the fallback. Usage
 * errors return 2 and failures while running return 1.
 */
#include "swath_main.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli_error.h"
#include "commands.h"
#include "suggestion.h"
#include "swath/engine.h"

namespace swath::tools {

namespace {

// Every failure is one line: "swath: <what went wrong>".
void report(std::string message) {
  // Exception texts may span several lines; flattening them keeps the one-line form.
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::cerr << "swath: " << message << '\n';
}

// The option names `app` takes, with their dashes ("--threads", "-h"), and those of its parents.
std::vector<std::string> option_names(const CLI::App& app) {
  std::vector<std::string> names;
  // Parents count too, because fallthrough lets a global option follow the subcommand.
  for (const CLI::App* at = &app; at != nullptr; at = at->get_parent()) {
    for (const CLI::Option* option : at->get_options()) {
      for (const std::string& n : option->get_lnames()) names.push_back("--" + n);
      for (const std::string& n : option->get_snames()) names.push_back("-" + n);
    }
  }
  return names;
}

// Negative numbers such as "-5" or "-.5" are values, and a lone "-" is an ordinary argument.
bool looks_like_option(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1])) &&
         arg[1] != '.';
}

// A parse failure that names what was wrong: an unknown subcommand or option, with the nearest
// valid one. Empty when the arguments hold neither, and CLI11's own message stands.
std::string explain_parse_error(const CLI::App& app, int argc, char** argv) {
  // The app whose options apply at this point: the top level until a subcommand is met, then that
  // subcommand for the remaining arguments.
  const CLI::App* at = &app;
  std::string where = "swath";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (looks_like_option(arg)) {
      const std::string name = arg.substr(0, arg.find('='));
      const std::vector<std::string> names = option_names(*at);
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        return "unknown option " + name + " for " + where + did_you_mean(name, names) + "; " +
               where + " --help lists them";
      }
      // Skip the value of an option that takes one when it is not joined with '='.
      const CLI::Option* option = nullptr;
      for (const CLI::App* a = at; a != nullptr && option == nullptr; a = a->get_parent()) {
        for (const CLI::Option* o : a->get_options()) {
          if (o->check_name(name)) option = o;
        }
      }
      // In "swath --library x.so run" the value must be stepped over, or "x.so" would be reported
      // as an unknown subcommand. Flags have type size 0 and take nothing, and for
      // "--library=x.so" name differs from arg, so neither skips.
      if (option != nullptr && option->get_type_size() != 0 && name == arg && i + 1 < argc) ++i;
      continue;
    }
    if (at != &app) continue;  // a positional argument of the subcommand
    std::vector<std::string> subcommands;
    // The empty filter asks for the defined subcommands; without an argument the call would return
    // only the parsed ones.
    for (const CLI::App* sub : app.get_subcommands({})) subcommands.push_back(sub->get_name());
    if (std::find(subcommands.begin(), subcommands.end(), arg) == subcommands.end()) {
      return "unknown subcommand '" + arg + "'" + did_you_mean(arg, subcommands) +
             "; swath --help lists them";
    }
    at = app.get_subcommand(arg);
    where = "swath " + arg;
  }
  return "";
}

}  // namespace

// The option stays bound to `threads`, which must outlive the parse and keeps the caller's value
// when the option is absent.
void add_threads_option(CLI::App& app, int& threads) {
  app.add_option("--threads", threads, "Worker threads (default: all)")
      ->check(CLI::Range(1, kMaxEngineThreads));
}

void add_json_option(CLI::App& app, std::string& path) {
  app.add_option("--json", path, "Also write the results to FILE as JSON")->type_name("FILE");
}

int swath_main(int argc, char** argv) {
  CLI::App app{"List, run, check and measure the element-wise kernels of libswath.so.", "swath"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("swath ") + SWATH_VERSION_STRING);
  app.fallthrough();  // --library is accepted after the subcommand too
  // Declared before the commands and alive until one has run, since parsing fills it in after they
  // are registered.
  GlobalOptions global;
  app.add_option("--library", global.library,
                 "The libswath.so to load (default: the one beside this executable, or in the "
                 "kernel directory of an installed one, lib/<tuple>/swath)")
      ->type_name("PATH");
  const std::vector<Command> commands{
      add_list_command(app, global), add_run_command(app, global), add_demo_command(app, global),
      add_verify_command(app, global), add_bench_command(app, global)};
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help and --version, with a success code; exit prints their text and
    // returns 0.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
    const std::string explained = explain_parse_error(app, argc, argv);
    report(
        !explained.empty() ? explained
        : app.get_subcommands().empty() && dynamic_cast<const CLI::RequiredError*>(&e)
            ? "a subcommand is required: list, run, demo, verify or bench; swath --help says more"
            : e.what());
    return 2;
  }
  try {
    for (const Command& command : commands) {
      if (command.app->parsed()) return command.run();
    }
  } catch (const UsageError& e) {
    report(e.what());
    // The same status as a failed parse, for misuse found only once the command runs.
    return 2;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise report the library's
    // bare text.
    report("out of memory (an allocation the command does not size up front failed)");
    return 1;
  } catch (const std::exception& e) {
    report(e.what());
    return 1;
  }
  return 2;  // unreachable: CLI11 requires one subcommand
}

}  // namespace swath::tools
