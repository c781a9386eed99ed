// The kernel table against the catalogue kept as test data (tests/data/kernel_catalogue.txt):
// the same identifiers, each with the same name, record and record size, compared both ways. The
// catalogue is the one list of kernels written apart from the table; everything else counts the
// table's rows.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "swath/engine.h"

namespace swath {
namespace {

struct Entry {
  std::string name, record;
  std::size_t recordSize = 0;
};

// By identifier, from the catalogue file; each line "id name record size", '#' starts a comment.
std::map<std::string, Entry> read_catalogue() {
  const std::string path = std::string(SWATH_TEST_DATA_DIR) + "/kernel_catalogue.txt";
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << "cannot read " << path;
  std::map<std::string, Entry> out;
  std::set<std::string> names;
  int lineNumber = 0;
  for (std::string line; std::getline(file, line);) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string id, extra;
    Entry e;
    fields >> id >> e.name >> e.record >> e.recordSize;
    EXPECT_FALSE(!fields || (fields >> extra)) << path << ":" << lineNumber << ": " << line;
    const std::string name = e.name;
    EXPECT_TRUE(out.emplace(id, std::move(e)).second) << "identifier listed twice: " << id;
    EXPECT_TRUE(names.insert(name).second) << "name listed twice: " << name;
  }
  return out;
}

TEST(KernelCatalogue, TableHasTheCataloguesIdentifiersAndNames) {
  const std::map<std::string, Entry> catalogue = read_catalogue();
  EXPECT_EQ(kernel_table().size(), catalogue.size());
  for (const KernelInfo& k : kernel_table()) {
    const auto it = catalogue.find(std::string(k.id));
    if (it == catalogue.end()) {
      ADD_FAILURE() << k.name << ": identifier " << k.id << " is not in the catalogue";
      continue;
    }
    EXPECT_EQ(k.name, it->second.name) << k.id;
    // The record the entry reads, and its size: what the ABI baseline's probe no longer pins
    // per row.
    EXPECT_EQ(k.job, it->second.record) << k.name;
    EXPECT_EQ(k.jobSize, it->second.recordSize) << k.name;
    // Every array has a real element type: its size is what the engine checks windows with.
    for (const ArrayInfo& a : k.arrays)
      EXPECT_GT(elem_type_size(a.type), 0u) << k.name << "." << a.name << " has no element type";
  }
  for (const auto& [id, entry] : catalogue) {
    const KernelInfo* k = find_kernel(id);
    EXPECT_TRUE(k && k->name == entry.name)
        << entry.name << " " << id << " is not in the kernel table";
  }
}

}  // namespace
}  // namespace swath
