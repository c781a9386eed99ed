// The engine's copy of the kernel table (swath/kernel_table.h): the rows its plans are indexed by.
#include "swath/engine.h"

namespace swath {

std::span<const KernelInfo> kernel_table() { return table::rows(); }

const KernelInfo* find_kernel(std::string_view nameOrId) { return table::find(nameOrId); }

}  // namespace swath
