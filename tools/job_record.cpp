#include "job_record.h"

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

#include "cli_error.h"

namespace swath::tools {

namespace {

// The whole of text as a T, or false.
template <typename T>
bool parse_number(std::string_view text, T& value) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

JobRecord::JobRecord(const KernelInfo& kernel)
    : size_(kernel.jobSize), storage_((kernel.jobSize + 7) / 8, 0) {}

void JobRecord::store(std::size_t offset, const void* value, std::size_t size) {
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
    if (!parse_number(text, value)) return false;
    store(param.offset, &value, sizeof value);
    return true;
  };
  bool ok = false;
  switch (param.type) {
    case ParamType::f32:
      ok = store_number(float{});
      break;
    case ParamType::i32:
      ok = store_number(int32_t{});
      break;
    case ParamType::u8:
      ok = store_number(uint8_t{});
      break;
    case ParamType::b8: {
      const bool yes = text == "1" || text == "true";
      ok = yes || text == "0" || text == "false";
      const uint8_t value = yes ? 1 : 0;
      if (ok) store(param.offset, &value, sizeof value);
      break;
    }
  }
  if (!ok) {
    throw UsageError("parameter " + std::string(param.name) + ": '" + std::string(text) +
                     "' is not a valid " + std::string(param_type_name(param.type)));
  }
}

void JobRecord::set_usual_params(const KernelInfo& kernel) {
  for (const ParamInfo& p : kernel.params) {
    switch (p.type) {
      case ParamType::f32: {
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
  static constexpr uint32_t kGrantsEverything = 8;  // generation 1, every permission granted
  CheckedBuffer buffer{};
  buffer.elements = elements;
  buffer.length = length;
  buffer.minIndex = 0;
  buffer.maxIndex = length - 1;
  buffer.safety = {&kGrantsEverything, kGrantsEverything, 0};
  return buffer;
}

std::string_view param_type_name(ParamType type) {
  switch (type) {
    case ParamType::f32:
      return "f32";
    case ParamType::i32:
      return "i32";
    case ParamType::u8:
      return "u8";
    case ParamType::b8:
      return "b8";
  }
  return "?";
}

}  // namespace swath::tools
