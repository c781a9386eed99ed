// swath list: the kernel table and which of its kernels the library builds.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands.h"
#include "job_record.h"
#include "library_paths.h"
#include "swath/engine.h"

namespace swath::tools {

namespace {

// A parameter's usual value as --set takes it: the shortest decimal of an f32, an integer, or
// true or false.
std::string usual_value(const ParamInfo& p) {
  // Ample room for the shortest form of a float; one of the longest, -1.17549435e-38, takes 15
  // characters.
  char text[32];
  switch (p.type) {
    case ParamType::f32: {
      // The cast selects the float overload of to_chars, which stops at the digits needed to read
      // back the same f32. The f32 nearest 0.1 prints as 0.1; as a double it would print as
      // 0.10000000149011612.
      const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(p.usual)).ptr;
      return std::string(text, end);
    }
    case ParamType::b8:
      return p.usual != 0 ? "true" : "false";
    case ParamType::i32:
    case ParamType::u8:
      // Both integer types leave the switch for the shared return below.
      break;
  }
  // The cast selects an integer overload of to_string, so the text has no decimal point: 3, not
  // 3.000000.
  return std::to_string(static_cast<long long>(p.usual));
}

// "alpha:f32=1.5 beta:f32=0.25": each parameter, its type and its usual value.
std::string parameter_list(const KernelInfo& kernel) {
  std::string out;
  for (const ParamInfo& p : kernel.params) {
    if (!out.empty()) out += ' ';
    out += std::string(p.name) + ':' + std::string(param_type_name(p.type)) + '=' + usual_value(p);
  }
  // The dash keeps the table cell visible for a kernel that takes no parameters.
  return out.empty() ? "-" : out;
}

// Builds the whole array in memory and prints it once. The ordered_json type keeps keys in the
// order they are inserted, so id comes first in every object.
void print_json(const Library& library) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const KernelInfo& k : kernel_table()) {
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const ParamInfo& p : k.params) {
      // The usual value goes in as it is stored, not as the text that usual_value makes for the
      // table.
      params.push_back({{"name", p.name}, {"type", param_type_name(p.type)}, {"usual", p.usual}});
    }
    nlohmann::ordered_json arrays = nlohmann::ordered_json::array();
    for (const ArrayInfo& a : k.arrays)
      arrays.push_back({{"name", a.name},
                        {"role", array_role_name(a.role)},
                        {"type", elem_type_name(a.type)},
                        {"checked", a.checked}});
    rows.push_back({{"id", k.id},
                    {"name", k.name},
                    {"family", k.family},
                    {"job", k.job},
                    {"input", elem_type_name(k.input)},
                    {"output", elem_type_name(k.output)},
                    {"arrays", arrays},
                    {"parameters", params},
                    {"accuracy", describe_accuracy(k.accuracy)},
                    {"built", library.built(k)}});
  }
  std::cout << rows.dump(2) << '\n';
}

void print_table(const Library& library) {
  using Row = std::array<std::string, 7>;
  // The headings are row 0, so they count towards the column widths like the other rows.
  std::vector<Row> rows{{"id", "name", "family", "types", "parameters", "accuracy", "built"}};
  int built = 0;
  for (const KernelInfo& k : kernel_table()) {
    // The bool adds 1 for a built kernel and 0 otherwise.
    built += library.built(k);
    rows.push_back(
        {std::string(k.id), std::string(k.name), std::string(k.family),
         std::string(elem_type_name(k.input)) + "->" + std::string(elem_type_name(k.output)),
         parameter_list(k), describe_accuracy(k.accuracy), library.built(k) ? "yes" : "no"});
  }
  std::array<std::size_t, 7> width{};
  // Widths need every row, so the rows are collected first and printed in a second pass.
  for (const Row& r : rows) {
    for (std::size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
  }
  for (const Row& r : rows) {
    std::string line;
    for (std::size_t c = 0; c < r.size(); ++c) {
      line += r[c];
      // Pads to the column width plus a gap of two: in a column 6 wide, "id" gets 6 - 2 + 2 = 6
      // blanks. The last column gets none, so lines have no trailing blanks.
      if (c + 1 < r.size()) line.append(width[c] - r[c].size() + 2, ' ');
    }
    std::cout << line << '\n';
  }
  std::cout << built << " of " << kernel_table().size() << " kernels built by " << library.path()
            << '\n';
}

}  // namespace

Command add_list_command(CLI::App& parent, const GlobalOptions& global) {
  CLI::App* app =
      parent.add_subcommand("list", "List every kernel and whether the library builds it");
  // The flag is written during parsing, after this function has returned, so it lives on the heap
  // and the returned action shares its ownership.
  auto json = std::make_shared<bool>(false);
  app->add_flag("--json", *json, "Print a JSON array of objects instead of a table");
  app->footer(
      "Examples:\n"
      "  swath list\n"
      "  swath list --json > kernels.json\n"
      "  swath list --library build/libswath-scalar.so\n"
      "\n"
      "Exit status: 0 on success; 1 when the library cannot be loaded; 2 for a bad option.");
  // The action holds global by reference, so the caller must keep that object alive until the
  // action has run.
  return {app, [json, &global] {
            // Opened before either printer runs, so a failure here leaves no partial listing.
            const Library library = open_kernel_library(kernel_library_path(global.library));
            if (*json) {
              print_json(library);
            } else {
              print_table(library);
            }
            return 0;
          }};
}

}  // namespace swath::tools
