// swath run: one kernel over one .npy array, written to another .npy array.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_error.h"
#include "commands.h"
#include "job_record.h"
#include "library_paths.h"
#include "npy.h"
#include "swath/engine.h"

namespace swath::tools {

namespace {

struct RunCommand {
  std::string kernel;
  std::string input;
  std::string output;
  std::vector<std::string> settings;  // name=value
  int threads = 0;                    // 0: all hardware threads
  int32_t rangeSize = 16384;
};

const ArrayInfo* find_array(const KernelInfo& kernel, std::string_view name) {
  for (const ArrayInfo& a : kernel.arrays) {
    if (a.name == name && !a.checked) return &a;
  }
  return nullptr;
}

const ParamInfo* find_param(const KernelInfo& kernel, std::string_view name) {
  for (const ParamInfo& p : kernel.params) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::string param_names(const KernelInfo& kernel) {
  std::string out;
  for (const ParamInfo& p : kernel.params) {
    if (!out.empty()) out += ", ";
    out += p.name;
  }
  return out.empty() ? "none" : out;
}

// Stores every --set value in the record; every parameter must be given exactly once.
void set_params(const KernelInfo& kernel, const std::vector<std::string>& settings,
                JobRecord& record) {
  const std::string name(kernel.name);
  std::set<std::string_view> given;
  for (const std::string& setting : settings) {
    const std::size_t eq = setting.find('=');
    if (eq == std::string::npos || eq == 0) {
      throw UsageError("--set expects NAME=VALUE, got '" + setting + "'");
    }
    const ParamInfo* param = find_param(kernel, std::string_view(setting).substr(0, eq));
    if (param == nullptr) {
      throw UsageError(name + " has no parameter '" + setting.substr(0, eq) +
                       "' (parameters: " + param_names(kernel) + ")");
    }
    if (!given.insert(param->name).second) {
      throw UsageError("parameter " + std::string(param->name) + " is given twice");
    }
    record.set_param(*param, std::string_view(setting).substr(eq + 1));
  }
  for (const ParamInfo& p : kernel.params) {
    if (!given.contains(p.name)) {
      throw UsageError(name + " needs parameter " + std::string(p.name) + " (--set " +
                       std::string(p.name) + "=" + std::string(param_type_name(p.type)) + ")");
    }
  }
}

int run_kernel(const RunCommand& options, const GlobalOptions& global) {
  const KernelInfo* kernel = find_kernel(options.kernel);
  if (kernel == nullptr) {
    throw UsageError("unknown kernel '" + options.kernel + "' (swath list shows them all)");
  }
  const std::string name(kernel->name);
  const ArrayInfo* in = find_array(*kernel, "input");
  const ArrayInfo* out = find_array(*kernel, "output");
  if (in == nullptr || out == nullptr || kernel->arrays.size() != 2 ||
      kernel->input == ElemType::none || kernel->output == ElemType::none) {
    const bool checked = std::any_of(kernel->arrays.begin(), kernel->arrays.end(),
                                     [](const ArrayInfo& a) { return a.checked; });
    throw std::runtime_error(name + " is not supported by swath run (" +
                             (kernel->input == ElemType::none ? "it has no input array"
                              : checked                       ? "it uses checked buffers"
                                        : "it does not map one input array to one output array") +
                             ")");
  }
  JobRecord record(*kernel);
  set_params(*kernel, options.settings, record);

  NpyArray input = read_npy(options.input);
  const std::string_view want = npy_descr(kernel->input);
  if (input.descr != want) {
    throw std::runtime_error(options.input + " holds " + input.descr + " but " + name + " reads " +
                             std::string(elem_type_name(kernel->input)) + " (" + std::string(want) +
                             ")");
  }
  const std::size_t count = input.count();
  if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::runtime_error(options.input + " has " + std::to_string(count) +
                             " elements; a job takes at most 2^31-1");
  }

  const Library library = open_kernel_library(kernel_library_path(global.library));
  if (!library.built(*kernel)) {
    throw std::runtime_error(name + " is not built by " + library.path());
  }
  NpyArray output;
  output.descr = npy_descr(kernel->output);
  output.shape = input.shape;
  output.fortranOrder = input.fortranOrder;
  output.data.resize(count * elem_type_size(kernel->output));
  record.set_address(*in, input.data.data());
  record.set_address(*out, output.data.data());

  const int threads = options.threads > 0 ? options.threads : swath::hardware_threads();
  Engine engine(library, {.threads = threads});
  swath::RunOptions run;
  run.rangeSize = options.rangeSize;
  const JobResult result = engine.run(*kernel, record.data(), static_cast<int64_t>(count), run);
  if (!result.ok()) {
    throw std::runtime_error(name + (result.aborted() ? " aborted: " : " was rejected: ") +
                             result.describe());
  }
  write_npy(options.output, output);
  return 0;
}

}  // namespace

Command add_run_command(CLI::App& parent, const GlobalOptions& global) {
  CLI::App* app = parent.add_subcommand("run", "Apply one kernel to a .npy array");
  auto options = std::make_shared<RunCommand>();
  app->add_option("KERNEL", options->kernel, "Kernel name (SqrtKernel, sqrt) or id")->required();
  app->add_option("--in", options->input, "Input .npy array of the kernel's input type")
      ->type_name("FILE")
      ->required();
  app->add_option("--out", options->output, "Output .npy file, replaced only on success")
      ->type_name("FILE")
      ->required();
  app->add_option("--set", options->settings, "A kernel parameter; repeat for each one")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  app->add_option("--threads", options->threads, "Worker threads (default: all)")
      ->check(CLI::Range(1, 1024));
  app->add_option("--range-size", options->rangeSize, "Elements per handed-out range")
      ->check(CLI::Range(1, std::numeric_limits<int>::max()))
      ->capture_default_str();
  return {app, [options, &global] { return run_kernel(*options, global); }};
}

}  // namespace swath::tools
