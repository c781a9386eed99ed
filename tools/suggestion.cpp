/*
 * Scores candidate words by edit distance to the given one, keeps the closest and drops it when
 * too many letters differ. The kernel lookup searches the full names first and the shortened ones
 * second, and either way yields a full name. The hints come back empty when nothing is close, so
 * they can be appended to a message untested.
 */
#include "suggestion.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "swath/engine.h"

namespace swath::tools {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Optimal string alignment distance: insertions, deletions, substitutions and transpositions
// of neighbours, each one edit.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap continues from the state before both letters: "sqrt" against "sqtr" costs d[2][2] +
      // 1 = 1, where two substitutions would cost 2.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

}  // namespace

std::string nearest_word(std::string_view given, const std::vector<std::string>& candidates) {
  // Up to a third of the word may be wrong, at least one letter and at most three.
  const std::size_t allowed = std::clamp<std::size_t>(given.size() / 3, 1, 3);
  std::size_t best = std::numeric_limits<std::size_t>::max();
  std::string nearest;
  for (const std::string& c : candidates) {
    const std::size_t d = edit_distance(given, c);
    // Strictly less, so the earlier of two equally near candidates wins.
    if (d < best) {
      best = d;
      nearest = c;
    }
  }
  return best <= allowed ? nearest : std::string();
}

std::string did_you_mean(std::string_view given, const std::vector<std::string>& candidates) {
  const std::string word = nearest_word(given, candidates);
  return word.empty() ? std::string() : " (did you mean " + word + "?)";
}

std::string did_you_mean_kernel(std::string_view given) {
  std::vector<std::string> names, stems;
  for (const KernelInfo& k : kernel_table()) {
    names.emplace_back(k.name);
    // Relies on the table's names ending in "Kernel"; the suffix is put back below to rebuild the
    // name.
    stems.push_back(
        names.back().substr(0, names.back().size() - std::string_view("Kernel").size()));
  }
  std::string word = nearest_word(given, names);
  if (word.empty()) {
    // "Sqrt" is six insertions away from "SqrtKernel" but may differ by one letter only, so short
    // forms need their own search.
    const std::string stem = nearest_word(given, stems);
    if (!stem.empty()) word = stem + "Kernel";
  }
  return word.empty() ? std::string() : " (did you mean " + word + "?)";
}

std::string unknown_kernel_message(std::string_view given) {
  return "unknown kernel '" + std::string(given) + "'" + did_you_mean_kernel(given) +
         "; swath list shows them all";
}

}  // namespace swath::tools
