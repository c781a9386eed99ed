#include "bench_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace swath::tools {
namespace {

// Font sizes in pixels, as the style sheet below sets them.
constexpr double kTextSize = 11, kTitleSize = 15, kFamilySize = 12, kCutSize = 9;
// A line of text of size s takes s * kLineHeight, its baseline s below the line's top.
constexpr double kLineHeight = 1.3;

// A generous estimate of the width of text in a sans-serif font: DejaVu Sans, among the widest,
// sets capitals at up to about 0.8 em (M and W at 1.0), lower-case letters and digits at up to
// about 0.65 em and punctuation narrower; bold adds a tenth.
double text_width(std::string_view text, double size, bool bold = false) {
  double em = 0;
  for (char c : text) {
    if (c == 'M' || c == 'W' || c == 'm' || c == 'w') {
      em += 1.0;
    } else if (c >= 'A' && c <= 'Z') {
      em += 0.8;
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      em += 0.66;
    } else {
      em += 0.45;
    }
  }
  return em * size * (bold ? 1.1 : 1.0);
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The text broken at spaces into lines no wider than width (a longer word stands alone).
std::vector<std::string> wrapped(const std::string& text, double size, double width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : words_of(text)) {
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && text_width(longer, size) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Works character by character, so the ampersand of a replacement is not escaped again.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
  char text[320];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

std::string text_element(double x, double y, const std::string& cls, const std::string& content) {
  return format("<text x=\"%.1f\" y=\"%.1f\"", x, y) +
         (cls.empty() ? std::string() : " class=\"" + cls + "\"") + ">" + escaped(content) +
         "</text>\n";
}

// A family's kernels side by side, the group at least as wide as the family's name.
struct Group {
  std::string family;
  std::size_t first = 0, count = 0;
  double x = 0, width = 0;
};

// The value of a bar cut at the top of the axis, written above it: each label goes to the
// lowest row where it clears the labels already there.
struct CutLabel {
  double centre;
  std::string text;
  bool memory;
  int row = 0;
};

}  // namespace

// Two bars per kernel (in cache, the large configuration) on a shared ratio axis, and a marker
// on the in-cache bar for the fastest peer; families are separated by a gap and named below
// their kernels; kernel names are written vertically under the bars, each followed by its peer's
// name, the space for them as long as the longest.
std::string bench_chart_svg(const std::vector<ChartBar>& bars, const ChartText& text) {
  constexpr double kMargin = 10, kLeft = 44, kPlotHeight = 360, kBar = 6, kKernelStep = 15,
                   kFamilyGap = 12, kMostShown = 2.0, kMinWidth = 480, kSwatch = 14, kCutRow = 12;
  double top = 1.2;
  bool anyPeer = false;
  for (const ChartBar& b : bars) {
    top = std::max({top, b.inCache, b.memory, b.peer});
    anyPeer = anyPeer || b.peer > 0;
  }
  // A multiple of 0.2, at most kMostShown: a taller bar (NoOp, which moves no bytes, against a
  // copy) is cut there and its value written above it.
  top = std::min(std::ceil(top * 5) / 5, kMostShown);

  // Across: the groups, then the canvas as wide as they need, at least kMinWidth, and wider
  // for a word of the title or legend that could not be wrapped.
  std::vector<Group> groups;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (groups.empty() || groups.back().family != bars[i].family) {
      groups.push_back({.family = bars[i].family, .first = i});
    }
    ++groups.back().count;
  }
  std::vector<double> barX(bars.size());
  double x = kLeft + 10;
  for (Group& g : groups) {
    const double kernels = static_cast<double>(g.count) * kKernelStep;
    g.x = x;
    g.width = std::max(kernels, text_width(g.family, kFamilySize, true) + 6);
    for (std::size_t k = 0; k < g.count; ++k) {
      barX[g.first + k] = x + (g.width - kernels) / 2 + static_cast<double>(k) * kKernelStep;
    }
    x += g.width + kFamilyGap;
  }
  const double plotRight = (groups.empty() ? x : x - kFamilyGap) + 10;
  double width = std::max(kMinWidth, plotRight + kMargin);
  for (const std::string& word : words_of(text.title))
    width = std::max(width, text_width(word, kTitleSize) + 2 * kMargin);
  for (const std::string* legend : {&text.inCache, &text.memory, &text.peer}) {
    for (const std::string& word : words_of(*legend))
      width = std::max(width, kSwatch + text_width(word, kTextSize) + 2 * kMargin);
  }
  const double textRight = width - kMargin;

  // Down: the title, the legend, the rows of cut labels, the plot, the names, the families.
  std::string head;
  double y = kMargin;
  for (const std::string& line : wrapped(text.title, kTitleSize, textRight - kMargin)) {
    head += text_element(kMargin, y + kTitleSize, "title", line);
    y += kTitleSize * kLineHeight;
  }
  y += 4;
  // One legend entry under the other, each wrapped to the canvas; the peers' only where a bar
  // has one.
  std::vector<std::pair<const std::string*, const char*>> legends = {{&text.inCache, "cache"},
                                                                     {&text.memory, "memory"}};
  if (anyPeer && !text.peer.empty()) legends.emplace_back(&text.peer, "peer");
  for (const auto& [legend, cls] : legends) {
    if (std::string_view(cls) == "peer") {
      head += format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" class=\"peer\"/>\n", kMargin + 5,
                     y + kTextSize - 4);
    } else {
      head += format("<rect x=\"%.1f\" y=\"%.1f\" width=\"10\" height=\"10\" class=\"", kMargin,
                     y + kTextSize - 9) +
              cls + "\"/>\n";
    }
    for (const std::string& line : wrapped(*legend, kTextSize, textRight - kMargin - kSwatch)) {
      head += text_element(kMargin + kSwatch, y + kTextSize, "legend", line);
      y += kTextSize * kLineHeight;
    }
  }

  std::vector<CutLabel> cuts;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (bars[i].inCache > top)
      cuts.push_back({barX[i] + kBar / 2, format("%.1f", bars[i].inCache), false});
    if (bars[i].memory > top)
      cuts.push_back({barX[i] + 1.5 * kBar, format("%.1f", bars[i].memory), true});
    if (bars[i].peer > top)
      cuts.push_back({barX[i] + kBar / 2, format("%.1f", bars[i].peer), false});
  }
  int cutRows = 0;
  std::vector<std::vector<std::pair<double, double>>> taken;  // per row, the spans used
  for (CutLabel& c : cuts) {
    const double half = text_width(c.text, kCutSize) / 2 + 2;
    const auto clear = [&](const std::vector<std::pair<double, double>>& row) {
      return std::none_of(row.begin(), row.end(), [&](const auto& span) {
        return c.centre + half > span.first && c.centre - half < span.second;
      });
    };
    while (c.row < static_cast<int>(taken.size()) && !clear(taken[c.row])) ++c.row;
    if (c.row == static_cast<int>(taken.size())) taken.emplace_back();
    taken[c.row].emplace_back(c.centre - half, c.centre + half);
    cutRows = std::max(cutRows, c.row + 1);
  }
  // Room for the top axis label, which reaches above the plot's top by half a line.
  const double plotTop = y + 10 + cutRows * kCutRow;
  const double plotBottom = plotTop + kPlotHeight;
  const auto y_of = [&](double ratio) {
    return plotTop + kPlotHeight * (1 - std::min(ratio, top) / top);
  };

  std::string body, markers;  // the markers go over the line at 1.0
  for (const CutLabel& c : cuts) {
    body += text_element(c.centre, plotTop - 4 - c.row * kCutRow, "cut", c.text);
  }
  // A kernel's name, then its peer's, in one column.
  constexpr double kPeerNameGap = 5;
  const auto peer_label = [](const ChartBar& b) {
    return b.peerName + (b.peerLooser ? ", looser" : "");
  };
  double longestName = 0;
  for (const ChartBar& b : bars) {
    longestName = std::max(
        longestName,
        text_width(b.kernel, kTextSize) +
            (b.peerName.empty() ? 0 : kPeerNameGap + text_width(peer_label(b), kTextSize)));
  }
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const ChartBar& b = bars[i];
    std::string tip =
        escaped(b.kernel) +
        format(": in cache %.2f; large job, against the copy %.2f", b.inCache, b.memory);
    if (b.peer > 0)
      tip += "; in cache, against " + escaped(peer_label(b)) + format(" %.2f", b.peer);
    const double bx = barX[i];
    if (b.inCache > 0) {
      body += format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" class=\"cache\">",
                     bx, y_of(b.inCache), kBar, y_of(0) - y_of(b.inCache)) +
              "<title>" + tip + "</title></rect>\n";
    }
    if (b.memory > 0) {
      body += format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" class=\"memory\">",
                     bx + kBar, y_of(b.memory), kBar, y_of(0) - y_of(b.memory)) +
              "<title>" + tip + "</title></rect>\n";
    }
    if (b.peer > 0) {
      markers +=
          format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" class=\"", bx + kBar / 2, y_of(b.peer)) +
          (b.peerLooser ? "peer looser" : "peer") + "\"><title>" + tip + "</title></circle>\n";
    }
    // Turned a quarter clockwise, a name's glyphs rise to the right of its baseline: centred
    // under the two bars, the peer's name further down the same line.
    const double nameX = bx + kBar - 0.35 * kTextSize, nameY = plotBottom + 6;
    const auto turned = [&](double along, const char* cls, const std::string& content) {
      return format("<text x=\"%.1f\" y=\"%.1f\" transform=\"rotate(90 %.1f %.1f)\" class=\"",
                    nameX + along, nameY, nameX, nameY) +
             cls + "\">" + escaped(content) + "</text>\n";
    };
    body += turned(0, "kernel", b.kernel);
    if (!b.peerName.empty())
      body += turned(text_width(b.kernel, kTextSize) + kPeerNameGap, "peer-name", peer_label(b));
  }
  const double familyY = plotBottom + 6 + longestName + 6 + kFamilySize;
  for (const Group& g : groups) {
    body += text_element(g.x + g.width / 2, familyY, "family", g.family);
  }
  const double height = familyY + 0.3 * kFamilySize + kMargin;

  std::string svg = format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\">\n",
      std::ceil(width), std::ceil(height), std::ceil(width), std::ceil(height));
  svg += format(
      "<style>text{font-family:sans-serif;font-size:%.0fpx;fill:#222}"
      ".title{font-size:%.0fpx}.family{font-size:%.0fpx;font-weight:bold;text-anchor:middle}"
      ".cut{font-size:%.0fpx;text-anchor:middle}.axis-label{text-anchor:end}",
      kTextSize, kTitleSize, kFamilySize, kCutSize);
  svg +=
      ".axis{stroke:#888;stroke-width:1}.grid{stroke:#ddd;stroke-width:1}"
      ".one{stroke:#c00;stroke-width:1.5;stroke-dasharray:6 3}"
      ".cache{fill:#3b75af}.memory{fill:#ef8636}.peer{fill:#222}"
      ".looser{fill:white;stroke:#222;stroke-width:1.2}.peer-name{fill:#777}</style>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += head;
  for (double r = 0; r <= top + 1e-9; r += 0.2) {
    svg += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"grid\"/>", kLeft,
                  y_of(r), plotRight, y_of(r));
    svg += text_element(kLeft - 6, y_of(r) + 4, "axis-label", format("%.1f", r));
  }
  svg += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"axis\"/>\n", kLeft,
                y_of(0), kLeft, plotTop);
  svg += body;
  svg += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"one\"/>\n", kLeft,
                y_of(1), plotRight, y_of(1));
  svg += markers;
  svg += "</svg>\n";
  return svg;
}

}  // namespace swath::tools
