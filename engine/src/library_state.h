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
};

}  // namespace swath
