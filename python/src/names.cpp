/*
 * Builds Python names by splitting at capitals, word by word for kernels and character by
 * character for record fields, with no state kept between calls.
 */
#include "names.h"

#include <cctype>

namespace swath::python {
namespace {

// The cast is needed because isupper and tolower are undefined for negative char values.
bool is_upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::string function_name(std::string_view kernelName) {
  constexpr std::string_view kSuffix = "Kernel";
  std::string_view stem = kernelName;
  if (stem.ends_with(kSuffix)) stem.remove_suffix(kSuffix.size());
  std::string name;
  std::size_t i = 0;
  while (i < stem.size()) {
    // Starting past i steps over the word's own capital, so every pass advances.
    std::size_t end = i + 1;
    if (stem.substr(i).starts_with("UInt")) {
      end = i + 4;
    } else if (stem.substr(i).starts_with("NaN")) {
      end = i + 3;
    }
    while (end < stem.size() && !is_upper(stem[end])) ++end;
    if (!name.empty()) name += '_';
    for (std::size_t k = i; k < end; ++k) name += lower(stem[k]);
    i = end;
  }
  return name;
}

// A leading capital gives a leading underscore: MinValue becomes _min_value.
std::string keyword_name(std::string_view field) {
  std::string name;
  for (char c : field) {
    if (is_upper(c)) {
      name += '_';
      name += lower(c);
    } else {
      name += c;
    }
  }
  return name;
}

}  // namespace swath::python
