// swath run: one kernel over .npy arrays: every array it reads from a file, every array it
// writes to one, named by their record fields when there are several.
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
#include "memory_budget.h"
#include "npy.h"
#include "output_file.h"
#include "suggestion.h"
#include "swath/engine.h"

namespace swath::tools {

namespace {

// CLI11 fills these fields while parsing and run_kernel reads them afterwards, so each default
// stands for "option not given". For count that works because --length accepts 0 and up: a
// negative value can only be the default, and 0 is a real, empty length.
struct RunCommand {
  std::string kernel;
  std::vector<std::string> inputs;    // [FIELD=]FILE
  std::vector<std::string> outputs;   // [FIELD=]FILE
  int64_t count = -1;                 // --length (or --n), for kernels that read no array
  std::vector<std::string> settings;  // name=value
  int threads = 0;                    // 0: all hardware threads
  int32_t rangeSize = 0;              // 0: the engine chooses
};

// Comma-separated names for error messages, "none" when the kernel has no such array. An array
// that is both read and written shows up in both lists.
std::string array_names(const KernelInfo& kernel, bool written) {
  std::string out;
  for (const ArrayInfo& a : kernel.arrays) {
    if (written ? !a.written() : !a.read()) continue;
    if (!out.empty()) out += ", ";
    out += a.name;
  }
  return out.empty() ? "none" : out;
}

// Pairs each --in (or --out) argument with the array it names: "FIELD=FILE", or a bare FILE when
// the kernel reads (writes) exactly one array. Every array read (written) must get one file.
std::vector<std::pair<const ArrayInfo*, std::string>> assign_files(
    const KernelInfo& kernel, const std::vector<std::string>& args, bool written) {
  const std::string option = written ? "--out" : "--in";
  // Pointers into the kernel's own array list, not copies: here and in run_kernel an array is
  // recognised by its address.
  std::vector<const ArrayInfo*> wanted;
  for (const ArrayInfo& a : kernel.arrays) {
    if (written ? a.written() : a.read()) wanted.push_back(&a);
  }
  std::vector<std::pair<const ArrayInfo*, std::string>> files;
  // Without such arrays and without arguments the function falls through and returns an empty
  // list, which run_kernel takes as the sign that --length must supply the count.
  if (wanted.empty() && !args.empty()) {
    throw UsageError(std::string(kernel.name) +
                     (written ? " writes no array" : " takes no input array") +
                     (written ? "" : "; give the element count with --length N") + " (" + option +
                     " " + args.front() + ")");
  }
  for (const std::string& arg : args) {
    // Only the first '=' separates, so "x=a=b.npy" is field "x" and file "a=b.npy". A leading '='
    // does not count as a separator: "=b.npy" is a bare file name. A bare name with an '=' inside
    // is read as a field, so such a file needs its FIELD= prefix.
    const std::size_t eq = arg.find('=');
    const ArrayInfo* array = nullptr;
    std::string file = arg;
    if (eq != std::string::npos && eq > 0) {
      const std::string_view field = std::string_view(arg).substr(0, eq);
      for (const ArrayInfo* a : wanted) {
        if (a->name == field) array = a;
      }
      if (array == nullptr) {
        std::vector<std::string> names;
        for (const ArrayInfo* a : wanted) names.emplace_back(a->name);
        throw UsageError(std::string(kernel.name) + " has no array '" + std::string(field) +
                         "' to " + (written ? "write" : "read") + did_you_mean(field, names) +
                         " (" + option + " takes " + array_names(kernel, written) + ")");
      }
      file = arg.substr(eq + 1);
    } else if (wanted.size() == 1) {
      array = wanted[0];
    } else {
      throw UsageError(option + " " + arg + ": " + std::string(kernel.name) + " " +
                       (written ? "writes" : "reads") + " several arrays; name one as " + option +
                       " FIELD=FILE (" + array_names(kernel, written) + ")");
    }
    // Two bare files for a one-array kernel end up here as well, since both resolve to wanted[0].
    for (const auto& [a, f] : files) {
      if (a == array) throw UsageError(option + " names " + std::string(array->name) + " twice");
    }
    // Reached by "x=", where nothing follows the separator, and by an empty argument.
    if (file.empty()) throw UsageError(option + " " + arg + ": no file name");
    files.emplace_back(array, file);
  }
  // The entries are distinct wanted arrays by now, so finding each wanted one among them makes the
  // pairing one to one. The result keeps command-line order, not record order, so the first --in
  // is the one that later sets shape and order.
  for (const ArrayInfo* a : wanted) {
    const bool given = std::any_of(files.begin(), files.end(),
                                   [&](const auto& entry) { return entry.first == a; });
    if (!given) {
      throw UsageError(std::string(kernel.name) + " needs " + option + " " +
                       (wanted.size() == 1 ? "FILE" : std::string(a->name) + "=FILE") + " for " +
                       std::string(a->name) + " (" + std::string(elem_type_name(a->type)) + ")");
    }
  }
  return files;
}

// Exact match on the name; null when there is none. The pointer refers to the kernel's own
// parameter list.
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
  // Holds views of the kernel's parameter names rather than of the argument text.
  std::set<std::string_view> given;
  for (const std::string& setting : settings) {
    // The value is all that follows the first '=', so it may contain further ones, and "delta="
    // hands an empty value to set_param. An empty name is refused here.
    const std::size_t eq = setting.find('=');
    if (eq == std::string::npos || eq == 0) {
      throw UsageError("--set expects NAME=VALUE, got '" + setting + "'");
    }
    const ParamInfo* param = find_param(kernel, std::string_view(setting).substr(0, eq));
    if (param == nullptr) {
      std::vector<std::string> names;
      for (const ParamInfo& p : kernel.params) names.emplace_back(p.name);
      throw UsageError(name + " has no parameter '" + setting.substr(0, eq) + "'" +
                       did_you_mean(setting.substr(0, eq), names) +
                       " (parameters: " + param_names(kernel) + ")");
    }
    // insert reports false in second when the name is already there, so a repeated parameter stops
    // before its second value reaches the record.
    if (!given.insert(param->name).second) {
      throw UsageError("parameter " + std::string(param->name) + " is given twice");
    }
    record.set_param(*param, std::string_view(setting).substr(eq + 1));
  }
  // Unknown and repeated names were refused above, so only missing parameters are left to find.
  for (const ParamInfo& p : kernel.params) {
    if (!given.contains(p.name)) {
      throw UsageError(name + " needs parameter " + std::string(p.name) + " (--set " +
                       std::string(p.name) + "=" + std::string(param_type_name(p.type)) + ")");
    }
  }
}

// Written like a Python tuple: {3, 4} gives "(3, 4)", {5} gives "(5,)" and an empty shape gives
// "()".
std::string shape_text(const std::vector<std::size_t>& shape) {
  std::string out = "(";
  for (std::size_t i = 0; i < shape.size(); ++i) out += (i ? ", " : "") + std::to_string(shape[i]);
  return out + (shape.size() == 1 ? ",)" : ")");
}

// Element i of every array is the same logical element only when the arrays agree in shape and
// in memory order (which is moot when at most one dimension exceeds 1).
void check_agreement(const NpyReader& first, const NpyReader& other) {
  const NpyArray& a = first.header();
  const NpyArray& b = other.header();
  // Counts come first for the simpler message; the shape test then catches equal counts laid out
  // differently, such as (2, 3) against (3, 2), both 6 elements.
  if (a.count() != b.count()) {
    throw std::runtime_error(other.name() + " has " + std::to_string(b.count()) + " elements but " +
                             first.name() + " has " + std::to_string(a.count()));
  }
  if (a.shape != b.shape) {
    throw std::runtime_error(other.name() + " has shape " + shape_text(b.shape) + " but " +
                             first.name() + " has " + shape_text(a.shape));
  }
  const auto order = [](const NpyArray& x) { return x.fortranOrder ? "Fortran" : "C"; };
  // Counts dimensions above 1. Shape (1, 5, 1) has one, and both orders store its elements alike.
  // Shape (2, 3) has two: element (0, 1) sits at position 1 in C order but at position 2 in
  // Fortran order, so pairing by position would mix up elements.
  const auto wide =
      std::count_if(a.shape.begin(), a.shape.end(), [](std::size_t d) { return d > 1; });
  if (a.fortranOrder != b.fortranOrder && wide > 1) {
    throw std::runtime_error(other.name() + " is in " + order(b) + " order but " + first.name() +
                             " is in " + order(a) +
                             " order (the arrays are paired element by "
                             "element in memory)");
  }
}

// Checks run from cheap to costly: the command line, then the file headers, the memory estimate
// and the library, and only then is array data read. The output arrays go to write_npy_files after
// the job has succeeded, so a failure on the way leaves through an exception before that call.
int run_kernel(const RunCommand& options, const GlobalOptions& global) {
  const KernelInfo* kernel = find_kernel(options.kernel);
  if (kernel == nullptr) {
    throw UsageError(unknown_kernel_message(options.kernel));
  }
  const std::string name(kernel->name);
  const auto inputs = assign_files(*kernel, options.inputs, false);
  const auto outputs = assign_files(*kernel, options.outputs, true);
  // assign_files has already thrown if the kernel reads an array that got no file, so empty inputs
  // here means that it reads none.
  if (inputs.empty() && options.count < 0) {
    throw UsageError(name + " reads no array: give the element count with --length N");
  }
  if (!inputs.empty() && options.count >= 0) {
    throw UsageError("--length is for kernels that read no array; " + name +
                     " takes its length from " + inputs.front().second);
  }
  // "-" stands for standard input, which the first reader would consume, leaving nothing for a
  // second one.
  if (std::count_if(inputs.begin(), inputs.end(), [](const auto& in) { return in.second == "-"; }) >
      1) {
    throw UsageError("--in - is given twice; standard input can be read once");
  }
  // Filled in two stages: the parameters now, the array addresses once the buffers exist. Both
  // must be in place before engine.run.
  JobRecord record(*kernel);
  set_params(*kernel, options.settings, record);
  std::vector<std::string> outputPaths;
  for (const auto& output : outputs) outputPaths.push_back(output.second);
  check_output_paths(outputPaths);

  // Every array the kernel reads: its header first, so that the type, the agreement of the
  // arrays and the size are checked before any data is read; the written arrays take the
  // first input's shape and order.
  std::vector<std::unique_ptr<NpyReader>> readers;
  // readers, and later read, follow the order of inputs, so index i means the same array in all
  // three.
  for (const auto& [array, file] : inputs) {
    readers.push_back(std::make_unique<NpyReader>(file));
    const NpyReader& reader = *readers.back();
    // The whole type string, byte order included: "<i2" is not "<u2", nor ">i2".
    const std::string_view want = npy_descr(array->type);
    const std::string& held = reader.header().descr;
    if (held != want) {
      // Dropping the first character removes the byte order: ">f4" and "<f4" both leave "f4", so
      // the conversion hint appears. "<f8" against "<f4" differs in the rest and gets no hint.
      const bool swapped = held.substr(1) == want.substr(1);
      throw std::runtime_error(reader.name() + " holds " + held + " but " + name + " reads " +
                               std::string(elem_type_name(array->type)) + " (" + std::string(want) +
                               ") as " + std::string(array->name) +
                               (swapped ? " (big-endian data is not read; NumPy's astype('" +
                                              std::string(want) + "') converts it)"
                                        : ""));
    }
    // Comparing with the first reader is enough: arrays that match it in shape and order also
    // match each other.
    if (readers.size() > 1) check_agreement(*readers.front(), reader);
  }
  // The cast cannot turn a negative into a huge count, because a missing --length was refused
  // above when there are no inputs.
  const std::size_t count =
      readers.empty() ? static_cast<std::size_t>(options.count) : readers.front()->header().count();
  const std::string source = readers.empty() ? "--length" : readers.front()->name();
  // The cast of count to int32_t in bind relies on this limit. --length is already held to it by
  // its option check, so this mainly stops large files.
  if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::runtime_error(source + ": " + std::to_string(count) +
                             " elements; a job takes at most 2^31-1");
  }
  // An array that is both read and written counts twice, because it gets an input buffer and a
  // separate output buffer. For 1000 elements of 4 bytes the output side alone adds 4000.
  uint64_t bytes = 0;
  for (const auto& reader : readers) bytes += reader->data_bytes();
  for (const auto& output : outputs) bytes += count * elem_type_size(output.first->type);
  check_fits_in_memory(bytes, "the arrays of " + std::to_string(count) + " elements");

  const Library library = open_kernel_library(kernel_library_path(global.library));
  if (!library.built(*kernel)) {
    throw std::runtime_error(name + " is not built by " + library.path());
  }
  std::vector<NpyArray> read;
  for (const auto& reader : readers) read.push_back(reader->read());
  // The data now lives in read, so the readers can go; shape and order are taken from read from
  // here on.
  readers.clear();
  // Used as it stands when there is no input: one dimension of count elements in C order.
  std::vector<std::size_t> shape{count};
  bool fortranOrder = false;
  if (!read.empty()) {
    shape = read.front().shape;
    fortranOrder = read.front().fortranOrder;
  }
  // The written arrays start as copies of what is read in place, zeros otherwise.
  std::vector<NpyArray> written(outputs.size());
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const ArrayInfo& array = *outputs[k].first;
    written[k].descr = npy_descr(array.type);
    written[k].shape = shape;
    written[k].fortranOrder = fortranOrder;
    written[k].data = allocate_bytes(count * elem_type_size(array.type),
                                     "the output array " + std::string(array.name));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      // Same address means the same array is read and written. Its type and count are equal on
      // both sides, so the copy fills the output buffer exactly.
      if (inputs[i].first == &array) {
        std::copy(read[i].data.begin(), read[i].data.end(), written[k].data.begin());
      }
    }
  }
  // A checked array is bound through a buffer description that carries the element count, any
  // other by its bare address.
  const auto bind = [&](const ArrayInfo& array, std::byte* elements) {
    if (array.checked) {
      record.set_checked(array, whole_array_buffer(elements, static_cast<int32_t>(count)));
    } else {
      record.set_address(array, elements);
    }
  };
  // Inputs must be bound before outputs. An array updated in place is bound by both loops, and the
  // later binding has to be the written copy, since that is the buffer saved at the end; the other
  // way round the results would land in read and be lost.
  for (std::size_t i = 0; i < inputs.size(); ++i) bind(*inputs[i].first, read[i].data.data());
  for (std::size_t k = 0; k < outputs.size(); ++k) bind(*outputs[k].first, written[k].data.data());

  const int threads = options.threads > 0 ? options.threads : swath::hardware_threads();
  Engine engine(library, {.threads = threads});
  swath::RunOptions run;
  run.rangeSize = options.rangeSize;
  // The record holds addresses into read and written, so both must stay alive and keep their
  // buffers until run returns.
  const JobResult result = engine.run(*kernel, record.data(), static_cast<int64_t>(count), run);
  if (!result.ok()) {
    throw std::runtime_error(name + (result.aborted() ? " aborted: " : " was rejected: ") +
                             result.describe());
  }
  // All outputs are gathered and passed in a single call instead of being written one by one.
  std::vector<std::pair<std::string, const NpyArray*>> files;
  for (std::size_t k = 0; k < outputs.size(); ++k)
    files.emplace_back(outputs[k].second, &written[k]);
  write_npy_files(files);
  return 0;
}

}  // namespace

// CLI11 keeps references to the option fields and fills them when it parses, after this function
// has returned. The shared_ptr captured by the returned callback keeps them alive until then.
// global is captured by reference, so it must outlive the command.
Command add_run_command(CLI::App& parent, const GlobalOptions& global) {
  CLI::App* app = parent.add_subcommand("run", "Apply one kernel to a .npy array");
  auto options = std::make_shared<RunCommand>();
  app->add_option("KERNEL", options->kernel, "Kernel name (SqrtKernel, sqrt) or id")->required();
  // Without allow_extra_args(false) a vector option would go on taking the words after its first
  // value, so "--in x.npy SqrtKernel" could swallow the kernel name. Each --in takes one value and
  // is repeated for more.
  app->add_option("--in", options->inputs,
                  "An array the kernel reads, as .npy of its element type; FIELD=FILE names the "
                  "record field when there are several")
      ->type_name("[FIELD=]FILE")
      ->allow_extra_args(false);
  app->add_option("--out", options->outputs,
                  "Where an array the kernel writes goes (.npy, replaced only on success); "
                  "FIELD=FILE as for --in")
      ->type_name("[FIELD=]FILE")
      ->allow_extra_args(false);
  app->add_option("--length,--n", options->count, "Element count, for kernels that read no array")
      ->type_name("N")
      ->check(CLI::Range(int64_t{0}, int64_t{std::numeric_limits<int32_t>::max()}));
  app->add_option("--set", options->settings, "A kernel parameter; repeat for each one")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  add_threads_option(*app, options->threads);
  // The smallest accepted value is 1, so 0, the engine's own choice, is reached only by leaving
  // the option out.
  app->add_option("--range-size", options->rangeSize,
                  "Elements per handed-out range (default: the engine chooses)")
      ->check(CLI::Range(1, std::numeric_limits<int>::max()));
  app->footer(
      "Examples:\n"
      "  swath run SqrtKernel --in x.npy --out y.npy\n"
      "  swath run ClipKernel --in x.npy --out - --set minValue=0 --set maxValue=6 > y.npy\n"
      "  swath run RangeKernel --length 1000 --set start=0 --set delta=0.5 --out r.npy\n"
      "\n"
      "Exit status: 0 when every output is written; 1 when a file cannot be read or written or\n"
      "the job fails; 2 for a bad command line (unknown kernel, option or parameter).");
  return {app, [options, &global] { return run_kernel(*options, global); }};
}

}  // namespace swath::tools
