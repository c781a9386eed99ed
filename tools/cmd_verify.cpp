// swath verify: every one-input float kernel judged by its accuracy class on every library
// variant, over a default sample (special values, thresholds of its steps, random bit patterns)
// or over all 2^32 inputs.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli_error.h"
#include "commands.h"
#include "job_record.h"
#include "library_paths.h"
#include "output_file.h"
#include "suggestion.h"
#include "swath/engine.h"
#include "verify/inputs.h"
#include "verify/kernel_steps.h"
#include "verify/progress.h"
#include "verify/report.h"
#include "verify/verifier.h"

namespace swath::tools {

namespace {

// Empty fields carry meaning: no kernels selects every suitable one that is built, and an empty
// json means no JSON report.
struct VerifyOptions {
  std::vector<std::string> kernels;
  bool exhaustive = false;
  int threads = 0;  // 0: all hardware threads
  std::string json;
};

#if defined(__x86_64__)
// FMA is a feature bit of its own, so AVX2 alone does not qualify.
bool cpu_has_avx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
// All four subsets are required; a CPU with only the AVX-512 foundation counts as lacking AVX-512.
bool cpu_has_avx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}
#endif

// Without names, unsuitable or unbuilt kernels are passed over silently; a kernel asked for by
// name raises an error for the same reasons.
std::vector<const KernelInfo*> select_kernels(const VerifyOptions& options, const Library& lib) {
  std::vector<const KernelInfo*> out;
  if (options.kernels.empty()) {
    for (const KernelInfo& k : kernel_table())
      if (verify::verifiable(k) && lib.built(k)) out.push_back(&k);
    // An empty selection has to be an error: the final all_of over no reports would be true and
    // exit with 0.
    if (out.empty()) throw std::runtime_error(lib.path() + " builds no one-input float kernel");
    return out;
  }
  for (const std::string& name : options.kernels) {
    const KernelInfo* k = find_kernel(name);
    if (!k) throw UsageError(unknown_kernel_message(name));
    if (!verify::verifiable(*k)) {
      throw UsageError(std::string(k->name) +
                       " is not a one-input float kernel (verify takes kernels of one f32 input "
                       "array and one output array)");
    }
    if (!lib.built(*k)) throw UsageError(std::string(k->name) + " is not built in " + lib.path());
    // A kernel named twice, perhaps once by name and once by id, resolves to the same table entry
    // and is verified once, at the place of its first mention.
    if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
  }
  return out;
}

int run_verify(const VerifyOptions& options, const GlobalOptions& global) {
  // Comes before the libraries are opened, so that a bad path does not surface only after a long
  // run.
  if (!options.json.empty()) check_output_paths({options.json});
  // This library decides which kernels count as built, and the paths of the other variants are
  // derived from its own.
  const Library widest = Library::open(kernel_library_path(global.library));
  const std::vector<const KernelInfo*> kernels = select_kernels(options, widest);
  const Library scalar = Library::open(reference_library_path(widest.path()));

  verify::RunInfo run;
  run.mode = options.exhaustive ? "exhaustive (all 2^32 inputs)"
                                : "default sample (special values, thresholds, random)";
  run.threads = options.threads > 0 ? options.threads : hardware_threads();
  std::vector<verify::Path> paths{verify::library_path("scalar", scalar)};
#if defined(__aarch64__)
  // Every AArch64 CPU has Advanced SIMD: libswath.so runs the NEON path.
  run.pathLabels = {"scalar", "neon"};
  run.pathFiles = {scalar.path(), widest.path()};
  paths.push_back(verify::library_path("neon", widest));
#else
  // The AVX2 variant is looked for in the same directory: /opt/lib/libswath.so leads to
  // /opt/lib/libswath-avx2.so.
  const std::string avx2File =
      (std::filesystem::path(widest.path()).parent_path() / "libswath-avx2.so").string();
  // Labels and files list all three variants whatever the CPU. Only those it can run are added to
  // paths; the others leave a reason in run.skipped.
  run.pathLabels = {"scalar", "avx2", "avx512"};
  run.pathFiles = {scalar.path(), avx2File, widest.path()};
  // Opened only on a CPU that can run it, yet declared outside the branch so that the library
  // stays open until verification ends.
  std::unique_ptr<Library> avx2;
  if (cpu_has_avx2()) {
    avx2 = std::make_unique<Library>(Library::open(avx2File));
    paths.push_back(verify::library_path("avx2", *avx2));
  } else {
    run.skipped.push_back("avx2: the CPU lacks AVX2 and FMA");
  }
  if (cpu_has_avx512()) {
    paths.push_back(verify::library_path("avx512", widest));
  } else {
    run.skipped.push_back("avx512: the CPU lacks AVX-512 (" + widest.path() +
                          " runs the AVX2 path)");
  }
#endif

  // paths is moved from here and must not be used afterwards.
  verify::Verifier verifier(std::move(paths), run.threads);
  // With the JSON on standard output, the table goes to standard error.
  verify::TableWriter table(
      !options.json.empty() && names_standard_output(options.json) ? stderr : stdout, run);
  verify::Progress progress(kernels.size(), options.exhaustive);
  table.header();
  std::vector<verify::KernelReport> reports;
  const verify::AllInputs all;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kernels.size(); ++i) {
    const KernelInfo& k = *kernels[i];
    std::unique_ptr<verify::SampledInputs> sample;
    if (!options.exhaustive) {
      // Looked up only for sampling, since the sample is built around the thresholds of the
      // kernel's steps; an exhaustive run needs none.
      const verify::KernelSteps* steps = verify::kernel_steps(k);
      if (!steps)
        throw std::runtime_error(std::string(k.name) +
                                 ": no reference in accuracy/ to judge it by");
      // The sample is chosen for concrete parameter values, so a record with the usual ones is
      // built first and passed along.
      JobRecord usual(k);
      usual.set_usual_params(k);
      sample = std::make_unique<verify::SampledInputs>(
          verify::default_sample(k, *steps, usual.data()).inputs);
    }
    // The cast gives both branches the type const InputSet, so the reference binds to the object
    // itself without a copy. sample belongs to this iteration, so inputs must not be kept beyond
    // it.
    const verify::InputSet& inputs = sample ? static_cast<const verify::InputSet&>(*sample) : all;
    progress.start_kernel(i, k.name, inputs.size());
    reports.push_back(verifier.verify(
        k, inputs, [&](uint64_t done, uint64_t total) { progress.update(done, total); }));
    progress.finish_kernel(inputs.size());
    // Printed as soon as a kernel is done, so a long run shows its results along the way.
    table.row(reports.back());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  table.footer(reports, seconds);
  // Written before the verdict is computed, so a run with failing kernels still gets its report.
  if (!options.json.empty()) verify::write_json(options.json, run, reports, seconds);
  // One failing kernel is enough for exit status 1, but the loop above does not stop at it: the
  // remaining kernels are still judged.
  const bool ok = std::all_of(reports.begin(), reports.end(),
                              [](const verify::KernelReport& r) { return r.pass(); });
  return ok ? 0 : 1;
}

}  // namespace

Command add_verify_command(CLI::App& parent, const GlobalOptions& global) {
  CLI::App* app = parent.add_subcommand(
      "verify",
      "Judge every one-input float kernel by its accuracy class on every library variant");
  auto options = std::make_shared<VerifyOptions>();
  // The positional is not required; leaving it out keeps the vector empty, which select_kernels
  // reads as all.
  app->add_option("kernel", options->kernels, "Kernels to verify (default: every one built)")
      ->type_name("KERNEL");
  app->add_flag("--exhaustive", options->exhaustive,
                "Every one of the 2^32 inputs, instead of the default sample");
  add_threads_option(*app, options->threads);
  add_json_option(*app, options->json);
  app->footer(
      "Examples:\n"
      "  swath verify\n"
      "  swath verify Exp Log1p --exhaustive --threads 8\n"
      "  swath verify SqrtKernel --json - > verify.json      (the table goes to standard error)\n"
      "\n"
      "Exit status: 0 when every kernel passes; 1 when one fails or a library cannot be loaded;\n"
      "2 for an unknown kernel, one that is not of one float input, or a bad option.");
  // The callback shares ownership of the options, which CLI11 fills after this function returns;
  // global is only referenced and must live until the command has run.
  return {app, [options, &global] { return run_verify(*options, global); }};
}

}  // namespace swath::tools
