// The picture of a swath bench run: an SVG bar chart of each kernel's ratios, grouped by
// family, with a line at 1.0 and a marker for the fastest peer, laid out for any number of
// kernels.
#pragma once

#include <string>
#include <vector>

namespace swath::tools {

struct ChartBar {
  std::string kernel, family;
  double inCache = 0;    // the in-cache ratio against the kernel's tightest yardstick; 0 for none
  double memory = 0;     // the large configuration's ratio against the copy; 0 for none
  double peer = 0;       // the in-cache ratio against the fastest peer, a marker; 0 for none
  std::string peerName;  // the peer, written after the kernel's name
  bool peerLooser = false;  // the peer is looser than the kernel: a hollow marker
};

// The chart's words: its title and what each of the two bars of a kernel shows, and the peer
// markers (their legend is left out where no bar has one).
struct ChartText {
  std::string title, inCache, memory, peer;
};

// A self-contained SVG document (no script, no external resource). Its width follows the bars,
// and the title and legend wrap to it; every text is placed so that, at the widths of common
// sans-serif fonts, none runs past the canvas or over another.
std::string bench_chart_svg(const std::vector<ChartBar>& bars, const ChartText& text);

}  // namespace swath::tools
