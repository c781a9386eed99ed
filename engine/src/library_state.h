// What a Library holds; shared with the engine, which binds the image by its handle and runs
// jobs from its kernel plans.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "swath/engine.h"

namespace swath {
namespace internal {

// The index of `kernel` among the rows of `table`, or table.size() for a KernelInfo from
// elsewhere.
inline std::size_t row_index(std::span<const KernelInfo> table, const KernelInfo& kernel) {
  const std::uintptr_t at =
      reinterpret_cast<std::uintptr_t>(&kernel) - reinterpret_cast<std::uintptr_t>(table.data());
  return at < table.size_bytes() ? static_cast<std::size_t>(&kernel - table.data()) : table.size();
}

// True when the kernel has checked windows, which a general job narrows to each range (job.h).
inline bool has_checked_windows(const KernelInfo& kernel) {
  for (const ArrayInfo& array : kernel.arrays) {
    if (array.checked) return true;
  }
  return false;
}

// What a request for a kernel needs from its table row and the library, in one place, so that
// checking and starting it reads this small record instead of the row, its arrays and the export
// table.
struct alignas(32) KernelPlan {
  static constexpr std::size_t kMaxArrays = 4;

  KernelEntry entry = nullptr;  // nullptr when the library does not build the kernel
  // True when the plan alone checks a request of the kernel: the kernel is built, has no checked
  // windows, and every array is in arrayOffsets. Else requests take the checks of the table row.
  bool checksRequests = false;
  // Where each array's address sits in the record.
  uint8_t arrayCount = 0;
  uint8_t arrayOffsets[kMaxArrays] = {};

  static KernelPlan of(const KernelInfo& kernel, KernelEntry entry);
  // True when no array of a non-empty job is null (as first_null_array, from the plan).
  bool arrays_present(const void* job, int64_t length) const {
    if (length == 0) return true;
    const auto* record = static_cast<const std::byte*>(job);
    if (arrayCount > kMaxArrays) __builtin_unreachable();  // `of` makes no larger plan
    for (uint8_t i = 0; i < arrayCount; ++i) {
      void* address;
      std::memcpy(&address, record + arrayOffsets[i], sizeof address);
      if (!address) return false;
    }
    return true;
  }
};

}  // namespace internal

struct Library::State {
  std::string path;
  void* handle = nullptr;
  std::vector<internal::KernelPlan> plans;  // by kernel-table index

  // The plan of a row of the kernel table as made when the library was loaded; nullptr for a
  // KernelInfo from elsewhere.
  const internal::KernelPlan* plan(const KernelInfo& kernel) const {
    const std::size_t row = internal::row_index(kernel_table(), kernel);
    return row < plans.size() ? &plans[row] : nullptr;
  }
  // The kernel's exported entry, nullptr when the library does not build it.
  KernelEntry entry(const KernelInfo& kernel) const;
};

}  // namespace swath
