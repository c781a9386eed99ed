// What a Library holds; shared with the engine, which binds the image by its handle.
#pragma once

#include <string>
#include <vector>

#include "swath/engine.h"

namespace swath {

struct Library::State {
  std::string path;
  void* handle = nullptr;
  std::vector<KernelEntry> entries;  // by kernel-table index; nullptr when not built

  // The entry of a row of the kernel table as looked up when the library was loaded (nullptr
  // when not built); nullptr for a KernelInfo from elsewhere.
  const KernelEntry* table_slot(const KernelInfo& kernel) const {
    std::span<const KernelInfo> table = kernel_table();
    if (&kernel < table.data() || &kernel >= table.data() + table.size()) return nullptr;
    return &entries[static_cast<std::size_t>(&kernel - table.data())];
  }
};

}  // namespace swath
