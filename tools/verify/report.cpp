/*
 * Turns finished kernel reports into a text table and a JSON document. For the table, header()
 * comes first, row() follows once per kernel, and footer() closes with the failures in full and
 * the totals. The first path of a run is the baseline: its label is left out beside an input, and
 * the table has a difference column only for the paths after it. The JSON is built whole in memory
 * from the same reports and written at the end.
 */
#include "verify/report.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <tuple>

#include "output_file.h"
#include "verify/judge.h"
#include "verify/progress.h"

namespace swath::verify {

namespace {

// Shared by header() and row(), which must print the same columns in the same order. printf pads
// to these widths but never cuts, so a longer text pushes the rest of its line to the right.
constexpr int kNameWidth = 26, kClassWidth = 22, kDistanceWidth = 14, kInputWidth = 34;
constexpr int kCountWidth = 8, kPathWidth = 15, kTimeWidth = 8;

std::string distance_text(const KernelReport& r) {
  const PathReport* p = r.largest();
  if (!p) return "-";
  const double d = p->largest.distance;
  if (std::isinf(d)) return "inf";
  char text[32];
  // Exact kernels are measured in whole lattice steps or integer units, so 12 prints as "12"; a
  // judged error of 0.5004 prints as "0.500 ulp". The star on the last form refers to the note
  // printed by footer().
  if (r.kernel->accuracy.cls == AccuracyClass::exact) {
    std::snprintf(text, sizeof text, "%.0f", d);
  } else if (r.distanceJudged) {
    std::snprintf(text, sizeof text, "%.3f ulp", d);
  } else {
    std::snprintf(text, sizeof text, "%.3g ulp*", d);  // shown, not judged
  }
  return text;
}

std::string where_text(const KernelReport& r) {
  const PathReport* p = r.largest();
  // At distance 0 no input stands out as the worst, so none is named.
  if (!p || p->largest.distance == 0) return "-";
  std::string text = describe_input(p->largest.input);
  // Compares addresses, so largest() has to return a pointer into r.paths and not to a copy.
  if (p != &r.paths.front()) text += " " + p->label;
  return text;
}

std::string time_text(double seconds) {
  // 12.34 seconds give "12.3s"; from a minute on the clock form is used, so 245 seconds give
  // "4:05".
  if (seconds >= 60) return format_duration(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%.1fs", seconds);
  return text;
}

// Searches by label because a kernel's paths need not match the run's by position. The result
// points into r and is nullptr when the kernel has no such path.
const PathReport* path_named(const KernelReport& r, const std::string& label) {
  for (const PathReport& p : r.paths)
    if (p.label == label) return &p;
  return nullptr;
}

std::string rate_text(double inputs, double seconds) {
  char text[32];
  // A run too short to measure prints a rate of 0.0 instead of dividing by zero; 3e8 inputs in 2
  // seconds give "150.0M inputs/s".
  std::snprintf(text, sizeof text, "%.1fM inputs/s", seconds > 0 ? inputs / seconds / 1e6 : 0);
  return text;
}

nlohmann::ordered_json finding_json(const Finding& f, ElemType type) {
  // The input is always shown as binary32, the result in the kernel's own output type.
  return {{"input", describe_input(f.input)}, {"result", describe_element(type, f.result)}};
}

nlohmann::ordered_json error_json(const Finding& f, ElemType type) {
  nlohmann::ordered_json j = finding_json(f, type);
  j["trueValue"] = f.trueValue;
  // For these findings the distance field holds the absolute or relative error, not ulps.
  j["error"] = f.distance;
  return j;
}

// "1.19e-07 at 0x3f001053 (0.500249088)", the path named where it is not the scalar one.
std::string error_text(const KernelReport& r, const PathReport* p, const Finding PathReport::*f) {
  if (!p) return "-";
  // The member pointer picks which finding of the path to print, so one function serves both the
  // absolute and the relative error.
  const Finding& finding = p->*f;
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", finding.distance);
  if (finding.distance == 0) return text;
  std::string out = std::string(text) + " at " + describe_input(finding.input);
  if (p != &r.paths.front()) out += " " + p->label;
  return out;
}

}  // namespace

std::string describe_input(uint32_t bits) { return describe_element(ElemType::f32, bits); }

TableWriter::TableWriter(std::FILE* out, const RunInfo& run) : out_(out), run_(run) {}

void TableWriter::header() {
  std::fprintf(out_, "swath verify, %s, %d threads; paths:", run_.mode.c_str(), run_.threads);
  // pathLabels and pathFiles are parallel lists and need the same length.
  for (std::size_t p = 0; p < run_.pathLabels.size(); ++p)
    std::fprintf(out_, " %s (%s)", run_.pathLabels[p].c_str(), run_.pathFiles[p].c_str());
  std::fprintf(out_, "\n");
  for (const std::string& s : run_.skipped) std::fprintf(out_, "not run: %s\n", s.c_str());
  std::fprintf(out_, "%-*s %-*s %*s  %-*s %*s", kNameWidth, "kernel", kClassWidth, "class",
               kDistanceWidth, "largest", kInputWidth, "at input", kCountWidth, "outside");
  // Starts at 1 because these columns count differences from path 0, which would have nothing to
  // show against itself.
  for (std::size_t p = 1; p < run_.pathLabels.size(); ++p)
    std::fprintf(out_, " %*s", kPathWidth, run_.pathLabels[p].c_str());
  std::fprintf(out_, " %*s  %s\n", kTimeWidth, "time", "result");
  // Flushed here and after each row, so that a long run shows its progress even when the output
  // goes to a pipe or file.
  std::fflush(out_);
}

void TableWriter::row(const KernelReport& r) {
  const std::string name(r.kernel->name);
  std::fprintf(out_, "%-*s %-*s %*s  %-*s %*llu", kNameWidth, name.c_str(), kClassWidth,
               describe_accuracy(r.kernel->accuracy).c_str(), kDistanceWidth,
               distance_text(r).c_str(), kInputWidth, where_text(r).c_str(), kCountWidth,
               static_cast<unsigned long long>(r.outside()));
  // Goes through the run's paths, not the kernel's, so the columns stay aligned; a path this
  // kernel did not run on shows "-".
  for (std::size_t p = 1; p < run_.pathLabels.size(); ++p) {
    const PathReport* path = path_named(r, run_.pathLabels[p]);
    std::string text = "-";
    // The count is shown whether or not the kernel has to match the scalar bits; footer() reports
    // it as a failure only where it must.
    if (path) text = path->differs ? std::to_string(path->differs) + " differ" : "same";
    std::fprintf(out_, " %*s", kPathWidth, text.c_str());
  }
  std::fprintf(out_, " %*s  %s\n", kTimeWidth, time_text(r.seconds).c_str(),
               r.pass() ? "pass" : "FAIL");
  // The distance from the true function in absolute and relative terms, on a line of its own.
  if (!r.trueFormula.empty() && r.largest_absolute()) {
    // Two spaces and a padding of kNameWidth - 2 fill the name column, so the text starts under
    // the class.
    std::fprintf(out_, "  %-*s from %s: absolute %s; relative %s\n", kNameWidth - 2, "",
                 r.trueFormula.c_str(),
                 error_text(r, r.largest_absolute(), &PathReport::largestAbsolute).c_str(),
                 error_text(r, r.largest_relative(), &PathReport::largestRelative).c_str());
  }
  std::fflush(out_);
}

void TableWriter::footer(const std::vector<KernelReport>& reports, double seconds) {
  std::size_t failed = 0;
  double inputs = 0, results = 0;
  bool notJudged = false;
  for (const KernelReport& r : reports) {
    inputs += static_cast<double>(r.inputs);
    // Each input is judged once per path: 1000 inputs on 3 paths are 3000 results.
    results += static_cast<double>(r.inputs) * static_cast<double>(r.paths.size());
    // Must come before the skip below, since passing kernels also print starred distances that
    // need the note.
    notJudged |= !r.distanceJudged;
    if (r.pass()) continue;
    ++failed;
    const ElemType type = r.kernel->output;
    const std::string name(r.kernel->name);
    for (const PathReport& p : r.paths) {
      // A path can fail in both ways, outside its class and unlike the scalar bits, and then gets
      // a line for each.
      if (p.outside > 0) {
        std::fprintf(out_, "FAIL %s on %s: %llu results outside %s; first at input %s: %s; %s\n",
                     name.c_str(), p.label.c_str(), static_cast<unsigned long long>(p.outside),
                     describe_accuracy(r.kernel->accuracy).c_str(),
                     describe_input(p.firstOutside.input).c_str(),
                     describe_element(type, p.firstOutside.result).c_str(), p.why.c_str());
      }
      if (r.mustMatchScalar && p.differs > 0) {
        std::fprintf(out_,
                     "FAIL %s on %s: not the scalar library's bits at %llu inputs; first at input "
                     "%s: %s, scalar %s\n",
                     name.c_str(), p.label.c_str(), static_cast<unsigned long long>(p.differs),
                     describe_input(p.firstDifference.input).c_str(),
                     describe_element(type, p.firstDifference.result).c_str(),
                     describe_element(type, p.firstDifference.steps).c_str());
      }
    }
  }
  if (notJudged)
    std::fprintf(out_, "* steps class: the distance from the true function, shown, not judged\n");
  // The rate counts inputs, not results, so it doesn't grow with the number of paths. The strings
  // made inside the call live until it returns, which keeps their c_str() pointers valid.
  std::fprintf(out_, "%zu kernels, %.0f inputs (%.0f results judged) in %s, %s: %s\n",
               reports.size(), inputs, results, time_text(seconds).c_str(),
               rate_text(inputs, seconds).c_str(),
               failed ? (std::to_string(failed) + " FAIL").c_str() : "all pass");
  std::fflush(out_);
}

void write_json(const std::string& path, const RunInfo& run,
                const std::vector<KernelReport>& reports, double seconds) {
  // The ordered type keeps keys in the order they are inserted, so the order of statements below
  // is the order in the file.
  nlohmann::ordered_json kernels = nlohmann::ordered_json::array();
  bool ok = true;
  for (const KernelReport& r : reports) {
    // Stays true for an empty list of reports; one failing kernel makes it false for good.
    ok &= r.pass();
    const ElemType type = r.kernel->output;
    nlohmann::ordered_json paths = nlohmann::ordered_json::array();
    for (const PathReport& p : r.paths) {
      nlohmann::ordered_json j{{"label", p.label}, {"outside", p.outside}, {"differs", p.differs}};
      // Each finding is written only where one was recorded, so a reader of the file must expect
      // these keys to be absent.
      if (p.firstOutside.found()) {
        j["firstOutside"] = finding_json(p.firstOutside, type);
        j["firstOutside"]["why"] = p.why;
      }
      if (p.firstDifference.found()) {
        j["firstDifference"] = finding_json(p.firstDifference, type);
        j["firstDifference"]["scalar"] = describe_element(type, p.firstDifference.steps);
      }
      if (p.largest.found()) {
        j["largest"] = finding_json(p.largest, type);
        j["largest"]["distance"] = p.largest.distance;  // infinity is written as null
      }
      if (p.largestAbsolute.found()) j["largestAbsolute"] = error_json(p.largestAbsolute, type);
      if (p.largestRelative.found()) j["largestRelative"] = error_json(p.largestRelative, type);
      paths.push_back(std::move(j));
    }
    nlohmann::ordered_json k{{"name", r.kernel->name},
                             {"id", r.kernel->id},
                             {"class", describe_accuracy(r.kernel->accuracy)},
                             {"reference", r.reference},
                             {"distanceJudged", r.distanceJudged},
                             {"inputs", r.inputs},
                             {"seconds", r.seconds},
                             {"outside", r.outside()},
                             {"pass", r.pass()}};
    // The worst case over all paths, repeated at kernel level with the label of the path it came
    // from.
    if (const PathReport* best = r.largest()) {
      k["largest"] = {{"distance", best->largest.distance},
                      {"input", describe_input(best->largest.input)},
                      {"path", best->label}};
    }
    if (!r.trueFormula.empty()) k["trueFunction"] = r.trueFormula;
    // Both tuples have the same type, as the braced list requires. Each carries the JSON key, the
    // path with the largest error and the member that holds it.
    for (const auto& [key, best, finding] :
         {std::tuple{"largestAbsolute", r.largest_absolute(), &PathReport::largestAbsolute},
          std::tuple{"largestRelative", r.largest_relative(), &PathReport::largestRelative}}) {
      // No path has an error of this kind to report, so the key is left out.
      if (!best) continue;
      k[key] = {{"error", (best->*finding).distance},
                {"input", describe_input((best->*finding).input)},
                {"trueValue", (best->*finding).trueValue},
                {"path", best->label}};
    }
    // Added last, so that the kernel's summary comes before the details of each path.
    k["paths"] = std::move(paths);
    kernels.push_back(std::move(k));
  }
  nlohmann::ordered_json paths = nlohmann::ordered_json::array();
  for (std::size_t p = 0; p < run.pathLabels.size(); ++p)
    paths.push_back({{"label", run.pathLabels[p]}, {"library", run.pathFiles[p]}});
  const nlohmann::ordered_json doc{{"mode", run.mode},   {"threads", run.threads},
                                   {"paths", paths},     {"notRun", run.skipped},
                                   {"seconds", seconds}, {"ok", ok},
                                   {"kernels", kernels}};
  // Indented by two spaces and closed with a newline. The file is written only after every report
  // has been converted.
  tools::write_output_file(path, {doc.dump(2), "\n"});
}

}  // namespace swath::verify
