/*
 * Draws paired ratio bars as SVG text, built up by string appends. bench_chart_svg first fixes the
 * scale from the tallest bar, then walks the bars from left to right, collecting their shapes and
 * labels in a separate body while x advances. Only the final x gives the picture's width, so the
 * header, legend and grid are written after that walk and the body is inserted behind them. Bars
 * of one family must be adjacent in the input, since a family ends wherever the name changes.
 */
#include "bench_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace swath::tools {
namespace {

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

// Unused trailing values are ignored by snprintf. The result is cut at 159 characters, so callers
// append names and titles of unknown length outside the pattern.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

}  // namespace

// Two bars per kernel (in cache, from memory) on a shared ratio axis; families are separated by
// a gap and named below their kernels; kernel names are written vertically under the bars.
std::string bench_chart_svg(const std::vector<ChartBar>& bars, const std::string& title) {
  constexpr double kLeft = 60, kTop = 60, kPlotHeight = 360, kBar = 6, kKernelStep = 15,
                   kFamilyGap = 12, kNameSpace = 150, kMostShown = 2.0;
  // Starting at 1.2 keeps the line at 1.0 inside the plot even when every bar is short.
  double top = 1.2;
  for (const ChartBar& b : bars) top = std::max({top, b.inCache, b.memory});
  // A multiple of 0.2, at most kMostShown: a taller bar (NoOp, which moves no bytes, against a
  // copy) is cut there and its value written above it.
  top = std::min(std::ceil(top * 5) / 5, kMostShown);
  // SVG's y grows downward: ratio 0 lies at 420 and top at 60, so with top at 2.0 a ratio of 1.0
  // lands at 240. Taller ratios are held at the upper edge.
  const auto y_of = [&](double ratio) {
    return kTop + kPlotHeight * (1 - std::min(ratio, top) / top);
  };
  const auto cut_label = [&](double ratio, double x) {
    return ratio <= top ? std::string()
                        : format("<text x=\"%.1f\" y=\"%.1f\" class=\"cut\">%.1f</text>\n", x,
                                 kTop - 4, ratio);
  };

  double x = kLeft + 10;
  std::string body;
  std::string lastFamily;
  double familyStart = x;
  // Centres the name under the kernels since familyStart: two kernels from x = 70 leave x at 100,
  // which puts it at 81. It reads these variables by reference, so it must run before they move on
  // to the next family.
  const auto close_family = [&] {
    if (lastFamily.empty()) return;
    body += format("<text x=\"%.1f\" y=\"%.1f\" class=\"family\">", (familyStart + x) / 2 - 4,
                   kTop + kPlotHeight + kNameSpace + 18) +
            escaped(lastFamily) + "</text>\n";
  };
  for (const ChartBar& b : bars) {
    if (b.family != lastFamily) {
      close_family();
      if (!lastFamily.empty()) x += kFamilyGap;
      lastFamily = b.family;
      familyStart = x;
    }
    const std::string tip =
        escaped(b.kernel) + format(": in cache %.2f, from memory %.2f", b.inCache, b.memory);
    // A ratio of 0 draws nothing, but the kernel keeps its name and its place on the axis.
    if (b.inCache > 0) {
      body += format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" class=\"cache\">",
                     x, y_of(b.inCache), kBar, y_of(0) - y_of(b.inCache)) +
              "<title>" + tip + "</title></rect>\n" + cut_label(b.inCache, x);
    }
    if (b.memory > 0) {
      body += format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" class=\"memory\">",
                     x + kBar, y_of(b.memory), kBar, y_of(0) - y_of(b.memory)) +
              "<title>" + tip + "</title></rect>\n" + cut_label(b.memory, x + kBar);
    }
    const double nameX = x + kBar, nameY = kTop + kPlotHeight + 6;
    body +=
        format("<text x=\"%.1f\" y=\"%.1f\" transform=\"rotate(90 %.1f %.1f)\" class=\"kernel\">",
               nameX - 3, nameY, nameX - 3, nameY) +
        escaped(b.kernel) + "</text>\n";
    // Two 6-wide bars in a step of 15 leave a space of 3 before the next kernel.
    x += kKernelStep;
  }
  close_family();
  const double width = x + 20, height = kTop + kPlotHeight + kNameSpace + 40;

  std::string svg = format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\">\n",
      width, height, width, height);
  svg +=
      "<style>text{font-family:sans-serif;font-size:11px;fill:#222}"
      ".title{font-size:15px}.family{font-size:12px;font-weight:bold;text-anchor:middle}"
      ".axis{stroke:#888;stroke-width:1}.grid{stroke:#ddd;stroke-width:1}"
      ".one{stroke:#c00;stroke-width:1.5;stroke-dasharray:6 3}"
      ".cache{fill:#3b75af}.memory{fill:#ef8636}.cut{font-size:9px;text-anchor:middle}</style>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += format("<text x=\"%.1f\" y=\"22\" class=\"title\">", kLeft) + escaped(title) + "</text>\n";
  // Legend.
  svg += format("<rect x=\"%.1f\" y=\"32\" width=\"10\" height=\"10\" class=\"cache\"/>", kLeft);
  svg += format(
      "<text x=\"%.1f\" y=\"41\">in cache, one thread, against the bare loop of its "
      "SLEEF function or steps, else the copy</text>\n",
      kLeft + 14);
  svg += format("<rect x=\"%.1f\" y=\"32\" width=\"10\" height=\"10\" class=\"memory\"/>",
                kLeft + 520);
  svg += format("<text x=\"%.1f\" y=\"41\">from memory, all threads, against the copy</text>\n",
                kLeft + 534);
  // Repeated adding of 0.2 picks up rounding error; the small tolerance keeps the grid line at top
  // from being lost.
  for (double r = 0; r <= top + 1e-9; r += 0.2) {
    svg += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"grid\"/>", kLeft,
                  y_of(r), width - 10, y_of(r));
    svg += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%.1f</text>\n", kLeft - 6,
                  y_of(r) + 4, r);
  }
  svg += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"axis\"/>\n", kLeft,
                y_of(0), kLeft, kTop);
  // Later SVG elements paint over earlier ones: the bars cover the grid, and the dashed line at
  // 1.0 stays visible across the bars.
  svg += body;
  svg += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"one\"/>\n", kLeft,
                y_of(1), width - 10, y_of(1));
  svg += "</svg>\n";
  return svg;
}

}  // namespace swath::tools
