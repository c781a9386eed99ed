// The picture of a swath bench run: an SVG bar chart of each kernel's ratios, grouped by
// family, with a line at 1.0.
#pragma once

#include <string>
#include <vector>

namespace swath::tools {

struct ChartBar {
  std::string kernel, family;
  double inCache = 0;  // the in-cache ratio against the kernel's tightest yardstick; 0 for none
  double memory = 0;   // the from-memory ratio against the copy; 0 for none
};

// A self-contained SVG document (no script, no external resource).
std::string bench_chart_svg(const std::vector<ChartBar>& bars, const std::string& title);

}  // namespace swath::tools
