#include "library_paths.h"

#include <filesystem>
#include <stdexcept>

namespace swath::tools {

namespace {

namespace fs = std::filesystem;

fs::path executable_directory() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find the swath executable: " + error.message());
  return exe.parent_path();
}

// Where the kernel libraries are: beside the executable in a build tree, in the kernel
// directory of an installed tree (bin/swath, lib/<tuple>/swath/libswath.so). Neither: beside
// the executable, so that the loader's error names that file.
fs::path default_library_directory() {
  const fs::path exe = executable_directory();
  std::error_code error;
  if (fs::is_regular_file(exe / "libswath.so", error)) return exe;
  const fs::path installed = (exe / SWATH_BIN_TO_KERNELS).lexically_normal();
  if (fs::is_regular_file(installed / "libswath.so", error)) return installed;
  return exe;
}

}  // namespace

std::string kernel_library_path(const std::string& override) {
  if (override.empty()) return (default_library_directory() / "libswath.so").string();
  std::error_code error;
  if (fs::is_regular_file(override, error)) return fs::absolute(override, error).string();
  return override;
}

Library open_kernel_library(const std::string& path) {
  Library library = Library::open(path);
  if (library.symbol(SWATH_INITIALIZE) == nullptr) {
    throw std::runtime_error(path + " is not a Swath kernel library (it does not export " +
                             SWATH_INITIALIZE + ")");
  }
  return library;
}

std::string reference_library_path(const std::string& kernelLibrary) {
  const fs::path beside = fs::path(kernelLibrary).parent_path() / "libswath-scalar.so";
  std::error_code error;
  if (fs::path(kernelLibrary).has_parent_path() && fs::is_regular_file(beside, error)) {
    return beside.string();
  }
  return (default_library_directory() / "libswath-scalar.so").string();
}

}  // namespace swath::tools
