// "Did you mean ...?": the nearest of a set of valid words to a mistyped one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace swath::tools {

// The candidate nearest to `given` (case-insensitive edit distance, a swap of neighbours
// counting as one edit), or empty when none is near enough to be what was meant.
std::string nearest_word(std::string_view given, const std::vector<std::string>& candidates);

// " (did you mean WORD?)" for the nearest candidate, or empty.
std::string did_you_mean(std::string_view given, const std::vector<std::string>& candidates);

// The same for a kernel name, as the table's names or without their "Kernel" suffix.
std::string did_you_mean_kernel(std::string_view given);

// "unknown kernel 'NAME' (did you mean ...?); swath list shows them all", as every subcommand
// that takes kernel names says it.
std::string unknown_kernel_message(std::string_view given);

}  // namespace swath::tools
