// The library's dynamic symbol tables, as nm reads them, and the kernel table they come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

struct Row {
  const char* id;
  const char* name;
};

// Expanded here from the table itself, so the checks below do not go through the engine.
constexpr Row kRows[] = {
#define SWATH_KERNEL(id, name, ...) {#id, #name},
#include "swath/kernels.def"
#undef SWATH_KERNEL
};

TEST(KernelTable, RowsHaveDistinctWellFormedIdsAndNames) {
  std::set<std::string> ids, names;
  for (const Row& row : kRows) {
    const std::string id = row.id, name = row.name;
    EXPECT_TRUE(ids.insert(id).second) << "id repeats: " << id;
    EXPECT_TRUE(names.insert(name).second) << "name repeats: " << name;
    EXPECT_EQ(id.size(), 32u) << id;
    for (char c : id) EXPECT_TRUE(std::isdigit(c) || (c >= 'a' && c <= 'f')) << id;
    EXPECT_TRUE(name.size() > 6 && name.ends_with("Kernel")) << name;
  }
  // The engine's table is the same rows in the same order.
  ASSERT_EQ(kernel_table().size(), std::size(kRows));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    EXPECT_EQ(kernel_table()[i].id, kRows[i].id);
    EXPECT_EQ(kernel_table()[i].name, kRows[i].name);
  }
}

struct NmSymbol {
  char type;
  std::string name;
};

bool have_nm() { return std::system("nm --version >/dev/null 2>&1") == 0; }

// nm -D <flags> <file>: one symbol per line, "[address] type name[@version]".
std::vector<NmSymbol> nm_dynamic(const std::string& flags, const std::string& file) {
  std::vector<NmSymbol> symbols;
  const std::string command = "nm -D " + flags + " '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string f; fields >> f;) parts.push_back(f);
    if (parts.size() < 2) continue;
    std::string name = parts.back();
    const std::string& type = parts[parts.size() - 2];
    if (const auto at = name.find('@'); at != std::string::npos) name.resize(at);
    symbols.push_back({type.empty() ? '?' : type[0], name});
  }
  pclose(pipe);
  return symbols;
}

class Exports : public ::testing::TestWithParam<const char*> {};

// Exactly the initialization exports, one resolver and one static initializer per row, and an
// entry for every row: 2 + 3 names per row.
TEST_P(Exports, DefinesExactlyTheTableNames) {
  if (!have_nm()) GTEST_SKIP() << "nm is not installed";
  const std::string file = test::library_path(GetParam());
  const Library lib = Library::open(file);

  std::multiset<std::string> expected = {SWATH_INITIALIZE, SWATH_SETUP_ABORT};
  for (const KernelInfo& k : kernel_table()) {
    expected.insert(SWATH_BIND_PREFIX + std::string(k.id));
    expected.insert(SWATH_STATICS_PREFIX + std::string(k.id));
    expected.insert(SWATH_KERNEL_PREFIX + std::string(k.id));
    EXPECT_TRUE(lib.built(k)) << k.name << " has no entry";
  }
  ASSERT_EQ(expected.size(), 2 + 3 * kernel_table().size());

  std::multiset<std::string> defined;
  for (const NmSymbol& s : nm_dynamic("--defined-only", file)) defined.insert(s.name);
  ASSERT_FALSE(defined.empty()) << "nm printed nothing for " << file;
  EXPECT_EQ(defined.size(), expected.size());
  for (const std::string& name : defined)
    EXPECT_EQ(expected.count(name), 1u) << "unexpected export " << name;
  for (const std::string& name : expected)
    EXPECT_EQ(defined.count(name), 1u) << "missing export " << name;
}

// Nothing is imported but SLEEF; the weak references of the start files are harmless.
TEST_P(Exports, ImportsNothingButSleef) {
  if (!have_nm()) GTEST_SKIP() << "nm is not installed";
  const std::string file = test::library_path(GetParam());
  for (const NmSymbol& s : nm_dynamic("--undefined-only", file)) {
    if (s.type == 'w' || s.type == 'v') continue;
    EXPECT_TRUE(s.name.starts_with("Sleef_"))
        << file << " imports " << s.name << " (" << s.type << ")";
  }
}

// Every function the kernels call is our own code and every service comes from the host: the
// library names no library it needs.
TEST_P(Exports, NeedsNoLibrary) {
  if (std::system("readelf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no readelf";
  const std::string file = test::library_path(GetParam());
  FILE* pipe = popen(("readelf -d '" + file + "' 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> needed;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string text = line;
    const auto open = text.find("(NEEDED)");
    if (open == std::string::npos) continue;
    const auto begin = text.find('[', open), end = text.find(']', open);
    if (begin != std::string::npos && end != std::string::npos)
      needed.push_back(text.substr(begin + 1, end - begin - 1));
  }
  pclose(pipe);
  EXPECT_TRUE(needed.empty()) << file << " needs " << needed.size() << " libraries, the first "
                              << (needed.empty() ? "" : needed[0]);
}

#if defined(__aarch64__)
INSTANTIATE_TEST_SUITE_P(AllVariants, Exports,
                         ::testing::Values("libswath.so", "libswath-scalar.so"),
#else
INSTANTIATE_TEST_SUITE_P(AllVariants, Exports,
                         ::testing::Values("libswath.so", "libswath-scalar.so", "libswath-avx2.so"),
#endif
                         [](const auto& info) {
                           std::string n = info.param;
                           n = n.substr(3, n.size() - 6);  // "swath-avx2"
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// The engine exports what engine.h declares with SWATH_ENGINE_API and nothing else: no
// internal function, no private member, no standard-library instantiation, no thread-local.
// Each defined symbol, demangled, must be a function of namespace swath (or of a class engine.h
// defines) whose name a SWATH_ENGINE_API line of the header declares, or the type information
// of a class the header exports.
TEST(EngineExports, OnlyWhatEngineHeaderDeclares) {
  if (!have_nm()) GTEST_SKIP() << "nm is not installed";
  std::ifstream headerFile(SWATH_ENGINE_HEADER);
  ASSERT_TRUE(headerFile) << SWATH_ENGINE_HEADER;
  std::vector<std::string> exportedLines;
  std::set<std::string> definedClasses = {"swath", "detail"};  // the namespaces, and classes
  std::set<std::string> exportedClasses;
  for (std::string line; std::getline(headerFile, line);) {
    if (line.find("SWATH_ENGINE_API") != std::string::npos) exportedLines.push_back(line);
    for (const char* key : {"class ", "struct "}) {
      const auto at = line.find(key);
      if (at == std::string::npos || line.back() != '{') continue;
      std::istringstream words(line.substr(at + std::strlen(key)));
      std::string name;
      words >> name;
      if (name == "SWATH_ENGINE_API") {
        words >> name;
        exportedClasses.insert("swath::" + name);
      }
      definedClasses.insert(name);
    }
  }
  ASSERT_FALSE(exportedLines.empty());

  const std::string file = test::library_path("libswath-engine.so");
  const std::string command = "nm -D -C --defined-only '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  int count = 0;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // "<address> <type> <demangled name>"
    const auto typeAt = line.find(' ');
    if (typeAt == std::string::npos || typeAt + 3 > line.size()) continue;
    const std::string symbol = line.substr(typeAt + 3);
    ++count;
    SCOPED_TRACE(symbol);
    bool declared = false;
    for (const char* info : {"typeinfo for ", "typeinfo name for ", "vtable for "}) {
      if (symbol.starts_with(info))
        declared = exportedClasses.count(symbol.substr(std::strlen(info)));
    }
    if (!symbol.starts_with("typeinfo") && !symbol.starts_with("vtable")) {
      // "swath::Engine::run(...)" -> scopes "swath", "Engine"; name "run"
      std::string qualified = symbol.substr(0, symbol.find('('));
      if (const auto tag = qualified.find("[abi:"); tag != std::string::npos) qualified.resize(tag);
      std::vector<std::string> scopes;
      for (std::size_t at; (at = qualified.find("::")) != std::string::npos;) {
        scopes.push_back(qualified.substr(0, at));
        qualified.erase(0, at + 2);
      }
      const bool publicScope =
          (scopes.empty() && qualified.starts_with("swath_")) ||
          (!scopes.empty() && scopes[0] == "swath" &&
           std::all_of(scopes.begin(), scopes.end(),
                       [&](const std::string& s) { return definedClasses.count(s) > 0; }));
      declared = publicScope &&
                 std::any_of(exportedLines.begin(), exportedLines.end(), [&](const std::string& l) {
                   return l.find(qualified + "(") != std::string::npos;
                 });
    }
    EXPECT_TRUE(declared) << file << " exports " << line;
  }
  pclose(pipe);
  EXPECT_GT(count, 0) << "nm printed nothing for " << file;
}

}  // namespace
}  // namespace swath
