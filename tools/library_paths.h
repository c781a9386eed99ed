// Where the swath command finds libswath.so and its scalar variant.
#pragma once

#include <string>

#include "swath/engine.h"

namespace swath::tools {

// The --library path when given (made absolute when it names an existing file, so a bare file
// name means that file and not a loader search), else libswath.so beside the executable or, for
// an installed command, in the lib directory beside its bin directory.
std::string kernel_library_path(const std::string& override);
// Opens a kernel library; throws for a library that does not load or one that is not a Swath
// kernel library (it does not export the initialization function).
Library open_kernel_library(const std::string& path);
// libswath-scalar.so beside the kernel library, else where the default kernel library is.
std::string reference_library_path(const std::string& kernelLibrary);

}  // namespace swath::tools
