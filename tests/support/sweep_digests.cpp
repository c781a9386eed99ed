// Runs every one-input kernel whose bits are ours over every input of its element type (all 2^32
// for the 32-bit ones), through the engine on one library variant, and prints a 64-bit digest of
// the results per chunk of 2^24 inputs, per parameter set of the fixed-bits table. Two builds'
// outputs compare line by line (x86-64 natively, AArch64 under qemu, which is too slow to run
// the references itself); a differing line names the chunk, and --list prints its inputs and
// results one by one for a diff.
//
//   swath-sweep-digests [--library FILE] [--threads N] [--kernels A,B,...] [--sets N[-M]]
//                       [--resume DONE]
//   swath-sweep-digests [--library FILE] --list KERNEL SET CHUNK
//   swath-sweep-digests --kernels-only
//
// FILE is a library of the build directory (libswath-scalar.so, libswath-avx2.so, libswath.so;
// the default libswath.so), or a path with a slash. Each line is "<kernel> <set> <chunk> <digest>
// <raw>": <digest> over the results with NaN taken as one NaN where the kernel does not fix its NaN
// bits (as the tests compare them), <raw> over the bits as written. --kernels sweeps those, in that
// order (else every kernel covered, in table order), --sets only those parameter sets; lines come
// as chunks finish; --resume skips the chunks a previous run's output already has.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/own_math.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace {

using namespace swath;

constexpr uint64_t kChunk = uint64_t{1} << 24;

// Kernels with one input array of at most four bytes an element and outputs only.
bool swept(const KernelInfo& k) {
  if (!test::bits_are_ours(k)) return false;
  int inputs = 0;
  for (const ArrayInfo& a : k.arrays) {
    if (a.role == ArrayRole::inout) return false;
    if (a.role == ArrayRole::in) ++inputs;
  }
  return inputs == 1 && elem_type_size(k.arrays[0].type) <= 4 && k.arrays[0].role == ArrayRole::in;
}

// Whether the tests hold the kernel's float NaN results bit for bit.
bool nan_bits_held(const KernelInfo& k) {
  return k.accuracy.nanBitsFixed || k.accuracy.cls == AccuracyClass::ulp;
}

uint64_t input_count(const KernelInfo& k) { return uint64_t{1} << (8 * elem_type_size(k.input)); }
uint64_t chunk_count(const KernelInfo& k) { return (input_count(k) + kChunk - 1) / kChunk; }
int set_count(const KernelInfo& k) { return k.params.empty() ? 1 : test::param_set_count(); }

// A 64-bit digest of a byte string: four lanes of multiply-rotate rounds over 8-byte words,
// folded and mixed at the end.
class Digest {
 public:
  void add(const std::byte* bytes, std::size_t size) {
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
      for (int l = 0; l < 4; ++l) lanes_[l] = round(lanes_[l], word(bytes + i + 8 * l));
    }
    for (; i < size; ++i) lanes_[0] = round(lanes_[0], static_cast<uint64_t>(bytes[i]));
    size_ += size;
  }
  uint64_t value() const {
    uint64_t h = size_ * kPrime3;
    for (uint64_t l : lanes_) h = (h ^ round(0, l)) * kPrime1 + kPrime2;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    return h ^ (h >> 32);
  }

 private:
  static constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
  static constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
  static constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
  static uint64_t word(const std::byte* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  static uint64_t round(uint64_t acc, uint64_t w) {
    acc += w * kPrime2;
    acc = acc << 31 | acc >> 33;
    return acc * kPrime1;
  }
  uint64_t lanes_[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  uint64_t size_ = 0;
};

// One worker's buffers and the job of one chunk.
class ChunkRunner {
 public:
  explicit ChunkRunner(const Library& library) : engine_(library, {.threads = 1}) {}

  // Runs chunk `chunk` of kernel `k` with parameter set `set`; the input elements are the
  // chunk's indices, the results land in outputs(). False when the job fails.
  bool run(const KernelInfo& k, int set, uint64_t chunk, std::string& error) {
    const uint64_t first = chunk * kChunk;
    length_ = std::min(kChunk, input_count(k) - first);
    // Parameters, checked-array safety handles: a one-element job of the set, re-aimed.
    test::GenericJob job(k, 1, 1, set);
    const std::size_t inSize = elem_type_size(k.arrays[0].type);
    in_.resize(length_ * inSize);
    for (uint64_t i = 0; i < length_; ++i) {
      const uint32_t value = static_cast<uint32_t>(first + i);
      std::memcpy(in_.data() + i * inSize, &value, inSize);
    }
    outs_.resize(k.arrays.size());
    for (std::size_t a = 0; a < k.arrays.size(); ++a) {
      void* elements = in_.data();
      if (a != 0) {
        outs_[a].assign(length_ * elem_type_size(k.arrays[a].type), std::byte{0xA5});
        elements = outs_[a].data();
      }
      std::byte* field = job.record.data() + k.arrays[a].offset;
      if (k.arrays[a].checked) {
        CheckedBuffer buffer;
        std::memcpy(&buffer, field, sizeof buffer);
        buffer.elements = elements;
        buffer.length = static_cast<int32_t>(length_);
        buffer.minIndex = 0;
        buffer.maxIndex = static_cast<int32_t>(length_ - 1);
        std::memcpy(field, &buffer, sizeof buffer);
      } else {
        std::memcpy(field, &elements, sizeof elements);
      }
    }
    // Ranges that end inside vectors, so the tails are swept too.
    const JobResult r =
        engine_.run(k, job.job(), static_cast<int64_t>(length_), {.rangeSize = 65543});
    if (!r.ok()) error = r.describe();
    return r.ok();
  }

  uint64_t length() const { return length_; }
  const std::vector<std::byte>& input() const { return in_; }
  const std::vector<std::byte>& output(std::size_t a) const { return outs_[a]; }

 private:
  Engine engine_;
  uint64_t length_ = 0;
  std::vector<std::byte> in_;
  std::vector<std::vector<std::byte>> outs_;  // by array index; [0] unused
};

// The digests of a chunk's results, every output array in table order.
std::pair<uint64_t, uint64_t> digests(const KernelInfo& k, const ChunkRunner& c) {
  Digest held, raw;
  for (std::size_t a = 1; a < k.arrays.size(); ++a) {
    const std::vector<std::byte>& out = c.output(a);
    raw.add(out.data(), out.size());
    if (k.arrays[a].type != ElemType::f32 || nan_bits_held(k)) {
      held.add(out.data(), out.size());
      continue;
    }
    std::vector<uint32_t> bits(out.size() / 4);
    std::memcpy(bits.data(), out.data(), out.size());
    for (uint32_t& u : bits)
      if (test::is_nan_bits(u)) u = 0x7FC00000u;
    held.add(reinterpret_cast<const std::byte*>(bits.data()), out.size());
  }
  return {held.value(), raw.value()};
}

struct Item {
  const KernelInfo* kernel;
  int set;
  uint64_t chunk;
};

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream words(list);
  for (std::string w; std::getline(words, w, ',');)
    if (!w.empty()) out.push_back(w);
  return out;
}

int usage() {
  std::fprintf(stderr,
               "usage: swath-sweep-digests [--library FILE] [--threads N] [--kernels A,B,...] "
               "[--sets N[-M]] [--resume DONE]\n"
               "       swath-sweep-digests [--library FILE] --list KERNEL SET CHUNK\n"
               "       swath-sweep-digests --kernels-only\n");
  return 2;
}

int list_chunk(const Library& library, const KernelInfo& k, int set, uint64_t chunk) {
  if (set < 0 || set >= set_count(k) || chunk >= chunk_count(k)) {
    std::fprintf(stderr, "swath-sweep-digests: %.*s has no set %d chunk %llu\n",
                 static_cast<int>(k.name.size()), k.name.data(), set,
                 static_cast<unsigned long long>(chunk));
    return 2;
  }
  ChunkRunner runner(library);
  std::string error;
  if (!runner.run(k, set, chunk, error)) {
    std::fprintf(stderr, "swath-sweep-digests: %s\n", error.c_str());
    return 1;
  }
  // Each element as the hexadecimal of its bits.
  const auto print = [](const std::byte* element, std::size_t size) {
    uint32_t bits = 0;
    std::memcpy(&bits, element, size);  // little-endian
    std::printf("%0*x", static_cast<int>(2 * size), bits);
  };
  const std::size_t inSize = elem_type_size(k.arrays[0].type);
  for (uint64_t i = 0; i < runner.length(); ++i) {
    print(runner.input().data() + i * inSize, inSize);
    for (std::size_t a = 1; a < k.arrays.size(); ++a) {
      const std::size_t size = elem_type_size(k.arrays[a].type);
      std::printf(" ");
      print(runner.output(a).data() + i * size, size);
    }
    std::printf("\n");
  }
  return 0;
}

int sweep(const Library& library, int threads, const std::vector<std::string>& names,
          std::pair<int, int> sets, const std::string& resume) {
  std::set<std::tuple<std::string, int, uint64_t>> done;
  if (!resume.empty()) {
    std::ifstream file(resume);
    if (!file) {
      std::fprintf(stderr, "swath-sweep-digests: cannot read %s\n", resume.c_str());
      return 1;
    }
    std::string kernel;
    int set;
    uint64_t chunk;
    std::string rest;
    for (std::string line; std::getline(file, line);) {
      std::istringstream words(line);
      if (words >> kernel >> set >> chunk >> rest) done.emplace(kernel, set, chunk);
    }
  }
  // The kernels in the order named, else in table order.
  std::vector<const KernelInfo*> kernels;
  for (const std::string& n : names) kernels.push_back(find_kernel(n));
  if (names.empty()) {
    for (const KernelInfo& k : kernel_table())
      if (swept(k)) kernels.push_back(&k);
  }
  std::vector<Item> items;
  for (const KernelInfo* kp : kernels) {
    const KernelInfo& k = *kp;
    if (!library.built(k)) continue;
    for (int set = 0; set < set_count(k); ++set)
      for (uint64_t c = 0; c < chunk_count(k); ++c)
        if (set >= sets.first && set <= sets.second)
          if (!done.count({std::string(k.name), set, c})) items.push_back({&k, set, c});
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex printing;
  const auto work = [&] {
    ChunkRunner runner(library);
    for (std::size_t i; (i = next++) < items.size() && !failed;) {
      const Item& item = items[i];
      std::string error;
      if (!runner.run(*item.kernel, item.set, item.chunk, error)) {
        std::lock_guard lock(printing);
        std::fprintf(stderr, "swath-sweep-digests: %.*s: %s\n",
                     static_cast<int>(item.kernel->name.size()), item.kernel->name.data(),
                     error.c_str());
        failed = true;
        return;
      }
      const auto [held, raw] = digests(*item.kernel, runner);
      std::lock_guard lock(printing);
      std::printf("%.*s %d %llu %016llx %016llx\n", static_cast<int>(item.kernel->name.size()),
                  item.kernel->name.data(), item.set, static_cast<unsigned long long>(item.chunk),
                  static_cast<unsigned long long>(held), static_cast<unsigned long long>(raw));
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(work);
  for (std::thread& t : workers) t.join();
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file = "libswath.so", resume;
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> names;
  std::pair<int, int> sets{0, test::param_set_count() - 1};
  bool list = false, kernelsOnly = false;
  std::string listKernel;
  int listSet = 0;
  uint64_t listChunk = 0;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      const bool more = i + 1 < argc;
      if (a == "--library" && more) {
        file = argv[++i];
      } else if (a == "--threads" && more) {
        threads = std::stoi(argv[++i]);
        if (threads < 1) return usage();
      } else if (a == "--kernels" && more) {
        names = split(argv[++i]);
      } else if (a == "--sets" && more) {
        // N or FIRST-LAST
        const std::string range = argv[++i];
        const std::size_t dash = range.find('-');
        sets.first = std::stoi(range.substr(0, dash));
        sets.second = dash == std::string::npos ? sets.first : std::stoi(range.substr(dash + 1));
      } else if (a == "--resume" && more) {
        resume = argv[++i];
      } else if (a == "--list" && i + 3 < argc) {
        list = true;
        listKernel = argv[++i];
        listSet = std::stoi(argv[++i]);
        listChunk = std::stoull(argv[++i]);
      } else if (a == "--kernels-only") {
        kernelsOnly = true;
      } else {
        return usage();
      }
    }
  } catch (const std::exception&) {
    return usage();
  }
  for (const std::string& n : names) {
    const KernelInfo* k = find_kernel(n);
    if (!k || !swept(*k)) {
      std::fprintf(stderr, "swath-sweep-digests: %s is not a kernel the sweep covers\n", n.c_str());
      return 2;
    }
  }
  if (kernelsOnly) {
    for (const KernelInfo& k : kernel_table())
      if (swept(k))
        std::printf("%.*s %d %llu\n", static_cast<int>(k.name.size()), k.name.data(), set_count(k),
                    static_cast<unsigned long long>(chunk_count(k)));
    return 0;
  }
  try {
    const Library library =
        Library::open(file.find('/') == std::string::npos ? test::library_path(file) : file);
    if (list) {
      const KernelInfo* k = find_kernel(listKernel);
      if (!k || !swept(*k)) {
        std::fprintf(stderr, "swath-sweep-digests: %s is not a kernel the sweep covers\n",
                     listKernel.c_str());
        return 2;
      }
      return list_chunk(library, *k, listSet, listChunk);
    }
    return sweep(library, threads, names, sets, resume);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "swath-sweep-digests: %s\n", e.what());
    return 1;
  }
}
