/*
 * Builds the raw bytes of a kernel's job from the offsets in the kernel table. Every setter ends
 * in one bounds-checked copy into zeroed storage, so fields may be set in any order and a later
 * call overwrites an earlier one. Text parameters are parsed in full before anything is stored,
 * and failures become usage errors that name the parameter. Arrays enter by address only, so they
 * must outlive the use of the record.
 */
#include "job_record.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "cli_error.h"

namespace swath::tools {

namespace {

enum class Parsed { ok, invalid, outOfRange };

// The whole of text as a T. A decimal float too small for a float's range is rounded (to a
// subnormal or zero) like any other; one beyond the largest float is out of range.
template <typename T>
Parsed parse_number(std::string_view text, T& value) {
  // from_chars takes no leading plus, so one is dropped. "+-5" keeps its plus and is thus
  // rejected, as is a lone "+".
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters are checked before range, so "12abc" and, for an integer, "3.5" are
  // invalid. A u8 of "-1" is invalid too, while "300" is out of range.
  if (end != text.data() + text.size() || error == std::errc::invalid_argument) {
    return Parsed::invalid;
  }
  if (error == std::errc()) return Parsed::ok;
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars reports the same error for too small and too large. strtof tells them apart:
    // "1e-60" becomes 0 and is accepted, "1e60" becomes infinity and is refused.
    value = std::strtof(std::string(text).c_str(), nullptr);  // correctly rounded, to 0 if need be
    if (!std::isinf(value)) return Parsed::ok;
  }
  return Parsed::outOfRange;
}

}  // namespace

// The size is rounded up to whole 8-byte words: 20 bytes take (20 + 7) / 8 = 3 words. size_ keeps
// the exact 20, so the padding is out of bounds for store.
JobRecord::JobRecord(const KernelInfo& kernel)
    : size_(kernel.jobSize), storage_((kernel.jobSize + 7) / 8, 0) {}

void JobRecord::store(std::size_t offset, const void* value, std::size_t size) {
  // Written as a subtraction so that a huge offset cannot wrap the sum. With size_ 24, offset 20
  // and size 8, 8 > 4 throws.
  if (offset > size_ || size > size_ - offset) {
    throw std::logic_error("field at offset " + std::to_string(offset) + " lies outside the job");
  }
  std::memcpy(reinterpret_cast<char*>(storage_.data()) + offset, value, size);
}

void JobRecord::set_address(const ArrayInfo& array, const void* address) {
  store(array.offset, &address, sizeof address);
}

void JobRecord::set_checked(const ArrayInfo& array, const CheckedBuffer& buffer) {
  store(array.offset, &buffer, sizeof buffer);
}

void JobRecord::set_param(const ParamInfo& param, std::string_view text) {
  // Parses the whole text as a T and stores it at the parameter's offset.
  auto store_number = [&]<typename T>(T value) {
    // The argument only selects the type T. A failed parse stores nothing, so the field keeps its
    // former value.
    const Parsed parsed = parse_number(text, value);
    if (parsed == Parsed::ok) store(param.offset, &value, sizeof value);
    return parsed;
  };
  Parsed parsed = Parsed::invalid;
  switch (param.type) {
    case ParamType::f32:
      parsed = store_number(float{});
      break;
    case ParamType::i32:
      parsed = store_number(int32_t{});
      break;
    case ParamType::u8:
      parsed = store_number(uint8_t{});
      break;
    case ParamType::b8: {
      const bool yes = text == "1" || text == "true";
      if (yes || text == "0" || text == "false") {
        const uint8_t value = yes ? 1 : 0;
        store(param.offset, &value, sizeof value);
        parsed = Parsed::ok;
      }
      break;
    }
  }
  const std::string what = "parameter " + std::string(param.name) + ": '" + std::string(text) + "'";
  if (parsed == Parsed::outOfRange) {
    throw UsageError(what + " is out of range for " + std::string(param_type_name(param.type)) +
                     (param.type == ParamType::f32 ? " (float32)" : ""));
  }
  if (parsed == Parsed::invalid) {
    throw UsageError(what + " is not a valid " + std::string(param_type_name(param.type)));
  }
}

void JobRecord::set_usual_params(const KernelInfo& kernel) {
  for (const ParamInfo& p : kernel.params) {
    switch (p.type) {
      case ParamType::f32: {
        // Table values are converted without a range check, so each usual value must fit its
        // parameter's type.
        const auto value = static_cast<float>(p.usual);
        store(p.offset, &value, sizeof value);
        break;
      }
      case ParamType::i32: {
        const auto value = static_cast<int32_t>(p.usual);
        store(p.offset, &value, sizeof value);
        break;
      }
      case ParamType::u8:
      case ParamType::b8: {
        const auto value = static_cast<uint8_t>(p.usual);
        store(p.offset, &value, sizeof value);
        break;
      }
    }
  }
}

CheckedBuffer whole_array_buffer(void* elements, int32_t length) {
  CheckedBuffer buffer{};
  buffer.elements = elements;
  buffer.length = length;
  buffer.minIndex = 0;
  // The window is inclusive, so length 0 gives maxIndex -1, an empty window.
  buffer.maxIndex = length - 1;
  buffer.safety = {&kSafetyGrantsAll, kSafetyGrantsAll, 0};
  return buffer;
}

}  // namespace swath::tools
