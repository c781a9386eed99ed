// Where the swath command finds libswath.so and its scalar variant.
#pragma once

#include <string>

namespace swath::tools {

// The --library path when given (made absolute when it names an existing file, so a bare file
// name means that file and not a loader search), else libswath.so beside the executable.
std::string kernel_library_path(const std::string& override);
// libswath-scalar.so beside the kernel library, else beside the executable.
std::string reference_library_path(const std::string& kernelLibrary);

}  // namespace swath::tools
