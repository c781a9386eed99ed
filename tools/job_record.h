// A kernel's JobData record, filled field by field at the offsets the kernel table gives.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "swath/engine.h"

namespace swath::tools {

class JobRecord {
 public:
  explicit JobRecord(const KernelInfo& kernel);  // all fields zero

  void* data() { return storage_.data(); }

  void set_address(const ArrayInfo& array, const void* address);  // a plain array field
  void set_checked(const ArrayInfo& array, const CheckedBuffer& buffer);
  // Parses text as the parameter's type and stores it. Throws UsageError naming the parameter
  // when text is not a value of that type (b8 takes 0, 1, true or false).
  void set_param(const ParamInfo& param, std::string_view text);
  // Every parameter at the value the kernel table gives as its usual one.
  void set_usual_params(const KernelInfo& kernel);

 private:
  void store(std::size_t offset, const void* value, std::size_t size);

  std::size_t size_;
  std::vector<uint64_t> storage_;  // 8-byte aligned, like every record of abi.h
};

// A checked buffer over a whole array: the window [0, length - 1] and a safety handle whose
// version word grants every access.
CheckedBuffer whole_array_buffer(void* elements, int32_t length);

}  // namespace swath::tools
