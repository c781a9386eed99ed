// Fuzzes the .npy reader and writer and `swath run`'s argument handling.
//
// An input is one line of space-separated arguments for `swath run`, then the bytes of the
// input file. The harness reads the file directly (a readable array must write and read back
// unchanged), then runs the command on it with those arguments. The command must exit 0, 1 or
// 2, leave a readable output of the input's shape only on success, and never leave a
// temporary file behind.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "npy.h"
#include "swath_main.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch;  // the harness's own directory: every file the command writes lands here

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "npy_run_fuzzer: %s\n", what.c_str());
  std::abort();
}

// Arguments that name files or other subcommands are the harness's to choose.
bool allowed(std::string_view arg) {
  if (arg == "list" || arg == "demo" || arg == "run") return false;
  if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.')
    return true;
  for (std::string_view option : {"--set", "--threads", "--range-size"}) {
    if (arg == option || (arg.starts_with(option) && arg[option.size()] == '=')) return true;
  }
  return false;
}

void check_round_trip(const std::string& input) {
  swath::tools::NpyArray array;
  try {
    array = swath::tools::read_npy(input);
  } catch (const swath::tools::NpyError&) {
    return;
  }
  const std::string copy = (scratch / "copy.npy").string();
  swath::tools::write_npy(copy, array);
  const swath::tools::NpyArray back = swath::tools::read_npy(copy);
  if (back.descr != array.descr || back.shape != array.shape ||
      back.fortranOrder != array.fortranOrder || back.data != array.data) {
    fail("an array read from a file does not write and read back unchanged");
  }
  fs::remove(copy);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "swath-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot create a scratch directory");
  scratch = pattern;
  std::atexit([] { fs::remove_all(scratch); });
  std::cerr.rdbuf(nullptr);  // the command's one-line errors, thousands a second
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = bytes.find('\n');
  const std::string_view line = bytes.substr(0, newline);
  const std::string_view file = newline == std::string_view::npos ? "" : bytes.substr(newline + 1);
  if (line.find('\0') != std::string_view::npos) return -1;

  const std::string input = (scratch / "in.npy").string();
  const std::string output = (scratch / "out.npy").string();
  std::ofstream(input, std::ios::binary)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
  check_round_trip(input);

  std::vector<std::string> args{"swath", "--library", SWATH_FUZZ_LIBRARY_DIR "/libswath.so", "run"};
  std::istringstream words{std::string(line)};
  for (std::string word; words >> word;) {
    if (!allowed(word)) return -1;
    args.push_back(word);
  }
  for (const char* a : {"--in", input.c_str(), "--out", output.c_str()}) args.emplace_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int status = swath::tools::swath_main(static_cast<int>(args.size()), argv.data());
  if (status < 0 || status > 2) fail("exit status " + std::to_string(status));
  if (status == 0) {
    const auto in = swath::tools::read_npy(input);
    const auto out = swath::tools::read_npy(output);
    if (out.shape != in.shape) fail("the output's shape differs from the input's");
  } else if (fs::exists(output)) {
    fail("a failed run left an output file");
  }
  fs::remove(output);
  fs::remove(input);
  for (const auto& entry : fs::directory_iterator(scratch)) {
    fail("a run left " + entry.path().filename().string() + " behind");
  }
  return 0;
}
