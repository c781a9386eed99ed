// Load-time dispatch, seen from outside: the address dlsym gives for each exported entry (the
// ifunc already resolved) must be the internal entry of the widest instruction set the CPU
// has, up to the variant's cap. The internal entries, swath::<isa>::<Name>_entry, are hidden;
// their addresses come from the file's own symbol table plus the load bias, so nothing is
// exported for the test's sake.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

// The instruction sets of the target, narrowest first, with the prefix of their entries'
// mangled names.
#if defined(__aarch64__)
enum class Isa { scalar, neon };
#else
enum class Isa { scalar, avx2, avx512 };
#endif
struct IsaEntries {
  Isa isa;
  const char* name;
  const char* prefix;
};
constexpr IsaEntries kIsas[] = {
    {Isa::scalar, "scalar", "_ZN5swath6scalar"},
#if defined(__aarch64__)
    {Isa::neon, "neon", "_ZN5swath4neon"},
#else
    {Isa::avx2, "avx2", "_ZN5swath4avx2"},
    {Isa::avx512, "avx512", "_ZN5swath6avx512"},
#endif
};
const char* isa_name(Isa isa) {
  for (const IsaEntries& e : kIsas)
    if (e.isa == isa) return e.name;
  return "?";
}

// The hidden entries in an ELF file's .symtab: for each instruction set, kernel name to symbol
// value (an offset from the load bias).
using EntryOffsets = std::map<Isa, std::map<std::string, uint64_t>>;

// "_ZN5swath4avx216CeilKernel_entryEPvmS1_S1_i" -> {avx2, "CeilKernel"}; false for any other.
bool parse_entry_symbol(const std::string& mangled, Isa* isa, std::string* kernel) {
  for (const IsaEntries& e : kIsas) {
    if (!mangled.starts_with(e.prefix)) continue;
    std::size_t pos = std::string_view(e.prefix).size(), digits = 0;
    while (pos + digits < mangled.size() &&
           std::isdigit(static_cast<unsigned char>(mangled[pos + digits])))
      ++digits;
    if (digits == 0) return false;
    const std::size_t length = std::stoul(mangled.substr(pos, digits));
    const std::string identifier = mangled.substr(pos + digits, length);
    if (identifier.size() != length || !identifier.ends_with("Kernel_entry")) return false;
    *isa = e.isa;
    *kernel = identifier.substr(0, length - std::string_view("_entry").size());
    return true;
  }
  return false;
}

EntryOffsets read_entry_offsets(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  EntryOffsets out;
  if (bytes.size() < sizeof(Elf64_Ehdr)) {
    ADD_FAILURE() << "cannot read " << path;
    return out;
  }
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shoff + uint64_t{header.e_shnum} * sizeof(Elf64_Shdr) > bytes.size()) {
    ADD_FAILURE() << path << " is not a 64-bit ELF file with section headers";
    return out;
  }
  const auto section = [&](std::size_t i) {
    Elf64_Shdr s;
    std::memcpy(&s, bytes.data() + header.e_shoff + i * sizeof s, sizeof s);
    return s;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symtab = section(i);
    if (symtab.sh_type != SHT_SYMTAB) continue;
    const Elf64_Shdr strtab = section(symtab.sh_link);
    for (uint64_t off = symtab.sh_offset;
         off + sizeof(Elf64_Sym) <= symtab.sh_offset + symtab.sh_size; off += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, bytes.data() + off, sizeof sym);
      if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF ||
          sym.st_name >= strtab.sh_size)
        continue;
      const std::string name(bytes.data() + strtab.sh_offset + sym.st_name);
      Isa isa;
      std::string kernel;
      if (parse_entry_symbol(name, &isa, &kernel)) out[isa][kernel] = sym.st_value;
    }
  }
  if (out.empty()) ADD_FAILURE() << path << " has no swath::<isa>::<Name>_entry in its .symtab";
  return out;
}

// Kernels that call the host for every element (the half conversions) have no vector form:
// every instruction set runs their scalar entry. So does NoOpUIntKernel, whose step is empty.
// The checked-buffer kernels have vector forms.
bool runs_scalar_everywhere(const KernelInfo& k) {
  return k.extra == ExtraHost::half_to_float || k.extra == ExtraHost::float_to_half ||
         k.name == "NoOpUIntKernel";
}

struct VariantCase {
  const char* file;
  Isa cap;
};

#if defined(__aarch64__)
// Every AArch64 CPU has Advanced SIMD.
Isa expected_isa(Isa cap) { return cap; }
const VariantCase kCases[] = {{"libswath.so", Isa::neon}, {"libswath-scalar.so", Isa::scalar}};
#else
Isa expected_isa(Isa cap) {
  if (cap == Isa::avx512 && test::cpu_has_avx512()) return Isa::avx512;
  if (cap != Isa::scalar && test::cpu_has_avx2()) return Isa::avx2;
  return Isa::scalar;
}
const VariantCase kCases[] = {{"libswath.so", Isa::avx512},
                              {"libswath-avx2.so", Isa::avx2},
                              {"libswath-scalar.so", Isa::scalar}};
#endif

TEST(Dispatch, EachExportResolvesToTheWidestEntryTheCpuAndVariantAllow) {
  for (const VariantCase& c : kCases) {
    const std::string path = test::library_path(c.file);
    const Isa isa = expected_isa(c.cap);
    SCOPED_TRACE(std::string(c.file) + ", expecting " + isa_name(isa) + " entries");
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(handle, RTLD_DI_LINKMAP, &map), 0) << dlerror();
    const EntryOffsets offsets = read_entry_offsets(path);
    // A variant carries only the instruction sets up to its cap.
    for (const IsaEntries& other : kIsas)
      EXPECT_EQ(offsets.count(other.isa), other.isa <= c.cap ? 1u : 0u) << other.name;

    int built = 0;
    for (const KernelInfo& k : kernel_table()) {
      void* resolved = dlsym(handle, ("swath_kernel_" + std::string(k.id)).c_str());
      if (!resolved) continue;
      ++built;
      const std::string name(k.name);
      const Isa want = runs_scalar_everywhere(k) ? Isa::scalar : isa;
      const auto table = offsets.find(want);
      ASSERT_TRUE(table != offsets.end() && table->second.count(name))
          << name << ": no " << isa_name(want) << " entry";
      const uint64_t expected = map->l_addr + table->second.at(name);
      EXPECT_EQ(reinterpret_cast<uint64_t>(resolved), expected)
          << name << " resolves to " << resolved << ", not its " << isa_name(want) << " entry";
      // Distinct entries, or the comparison above proves nothing.
      for (const auto& [otherIsa, entries] : offsets) {
        if (otherIsa != want && entries.count(name) && !runs_scalar_everywhere(k)) {
          EXPECT_NE(entries.at(name), table->second.at(name)) << name << " " << isa_name(otherIsa);
        }
      }
    }
    EXPECT_GT(built, 0) << "no kernel entry exported";
  }
}

}  // namespace
}  // namespace swath
