// Writes tests/data/own_bits.txt from the scalar library of this build: the bits of every kernel
// that only our own algorithms fix, over the inputs of support/own_bits.h. Run it through
// scripts/regenerate_own_bits.sh, which first proves the build with an exhaustive verify.
//   swath-write-own-bits --kernels        the kernels covered, one line, for swath verify
//   swath-write-own-bits FILE [PROOF]     write the table to FILE ("-" for standard output);
//                                         PROOF, a line or two on the verify run, goes into its
//                                         header
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "support/own_bits.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
  using namespace swath;
  const std::vector<const KernelInfo*> kernels = test::own_bits_kernels();
  if (argc == 2 && std::strcmp(argv[1], "--kernels") == 0) {
    for (std::size_t k = 0; k < kernels.size(); ++k)
      std::printf("%s%.*s", k ? " " : "", static_cast<int>(kernels[k]->name.size()),
                  kernels[k]->name.data());
    std::printf("\n");
    return 0;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: swath-write-own-bits --kernels | FILE [PROOF]\n");
    return 2;
  }
  try {
    const Library library = Library::open(test::library_path("libswath-scalar.so"));
    Engine engine(library, {.threads = 1});
    test::OwnBitsTable table;
    table.inputs = test::own_bits_inputs(kernels);
    const std::vector<uint32_t> wide = test::own_bits_wide_sample();
    for (const KernelInfo* k : kernels) {
      table.kernels.emplace_back(k->name);
      table.outputs.push_back(test::own_bits_run(engine, *k, table.inputs, 1 << 12));
      const std::vector<uint32_t> wideOut = test::own_bits_run(engine, *k, wide, 1 << 12);
      table.digests.push_back(test::own_bits_digest(wideOut));
      if (table.outputs.back().size() != table.inputs.size() || wideOut.size() != wide.size()) {
        std::fprintf(stderr, "swath-write-own-bits: %s failed to run\n",
                     table.kernels.back().c_str());
        return 1;
      }
    }
    std::string comment =
        "# The bits of the kernels that only our own algorithms fix, from the scalar library of a\n"
        "# build verified over every binary32 input on every path. Written by\n"
        "# scripts/regenerate_own_bits.sh; tests/kernels/own_bits_test.cpp holds every path to "
        "it.\n";
    if (argc == 3) comment += "# " + std::string(argv[2]) + "\n";
    const std::string path = argv[1];
    std::FILE* out = path == "-" ? stdout : std::fopen((path + ".new").c_str(), "w");
    if (!out) {
      std::fprintf(stderr, "swath-write-own-bits: cannot write %s.new\n", path.c_str());
      return 1;
    }
    test::write_own_bits(out, table, comment);
    if (out != stdout) {
      if (std::fclose(out) != 0 || std::rename((path + ".new").c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "swath-write-own-bits: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "swath-write-own-bits: %s\n", e.what());
    return 1;
  }
  return 0;
}
