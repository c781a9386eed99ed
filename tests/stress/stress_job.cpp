/*
 * Draws a random job from a seed and lays out the memory it runs on. plan_job makes its choices in
 * order, later ones depending on earlier ones, and lets plan_failure spoil the plan last.
 * JobArrays then fills the arrays and writes their addresses or descriptors and the parameters
 * into the record; after the run, written() copies the results out. The data comes from a second
 * generator, also seeded from the plan, so a job and its reference runs can start from the same
 * input.
 */
#include "stress_job.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

#include "support/test_support.h"

namespace swath::stress {
namespace {

constexpr int64_t kMaxShiftBytes = 256;
constexpr int32_t kLargestRange = std::numeric_limits<int32_t>::max();

// One plain array read and one plain array written, of the same element size: the arrays may
// overlap at any offset.
bool overlap_allowed(const KernelInfo& k) {
  // The count is tested first, since the rest reads entries 0 and 1. JobArrays relies on these
  // roles when it places array 1 relative to array 0.
  return k.arrays.size() == 2 && !k.arrays[0].checked && !k.arrays[1].checked &&
         k.arrays[0].role == ArrayRole::in && k.arrays[1].role == ArrayRole::out &&
         elem_type_size(k.arrays[0].type) == elem_type_size(k.arrays[1].type);
}

int64_t between(test::Rng& rng, int64_t low, int64_t high) {  // inclusive
  return low + static_cast<int64_t>(rng.below(static_cast<uint64_t>(high - low + 1)));
}

int64_t random_length(test::Rng& rng, bool large) {
  // Of 100 values, 4 give an empty job, 30 up to 64 elements, 36 up to 4096 and 24 up to 65536.
  // The last 6 go up to 1 << 20 with `large` and otherwise join the group before.
  const uint64_t r = rng.below(100);
  if (r < 4) return 0;
  if (r < 34) return between(rng, 1, 64);
  if (r < 70) return between(rng, 65, 4096);
  if (r < 94 || !large) return between(rng, 4097, 65536);
  return between(rng, 65537, 1 << 20);
}

// A partition of [0, n) into ranges dealt to `workers` lists at random, many of one element,
// with empty and reversed ranges (which hand out nothing) mixed in.
std::vector<std::vector<ElementRange>> random_schedule(test::Rng& rng, int64_t n, int workers) {
  std::vector<std::vector<ElementRange>> schedule(static_cast<std::size_t>(workers));
  const auto some_list = [&]() -> std::vector<ElementRange>& {
    return schedule[rng.below(static_cast<uint64_t>(workers))];
  };
  for (int64_t at = 0; at < n;) {
    // At least 1, so the loop advances. For n = 100 a range has up to 25 elements; for n below 4
    // the max keeps the upper bound at 1.
    const int64_t len = rng.below(3) == 0 ? 1 : between(rng, 1, std::max<int64_t>(1, n / 4));
    const int64_t end = std::min(n, at + len);
    some_list().push_back({static_cast<int32_t>(at), static_cast<int32_t>(end)});
    at = end;
  }
  for (int extra = static_cast<int>(rng.below(4)); extra > 0; --extra) {
    const auto x = static_cast<int32_t>(between(rng, 0, n));
    const auto y = static_cast<int32_t>(between(rng, 0, x));
    // y is at most x, so {x, y} is empty or reversed, such as {7, 3}, and the partition stays
    // intact.
    some_list().push_back(rng.below(2) ? ElementRange{x, x} : ElementRange{x, y});
  }
  return schedule;
}

void plan_failure(test::Rng& rng, JobPlan& p) {
  std::vector<std::size_t> checked;
  for (std::size_t a = 0; a < p.kernel->arrays.size(); ++a) {
    if (p.kernel->arrays[a].checked) checked.push_back(a);
  }
  // An empty job must leave here, as the n - 1 bounds below need n to be at least 1. Half of the
  // jobs that could fail are left to succeed.
  if (checked.empty() || p.length == 0 || rng.below(2) == 0) return;
  p.failingArray = checked[rng.below(checked.size())];
  // The values 1 to 6 follow the order of Failure's enumerators; a new one needs this bound and
  // kNames changed.
  p.failure = static_cast<Failure>(between(rng, 1, 6));
  const auto n = static_cast<int32_t>(p.length);
  p.bufferLength = n;
  switch (p.failure) {
    case Failure::narrowWindow:
      p.minIndex = static_cast<int32_t>(between(rng, 0, n - 1));
      // A maximum of minIndex - 1 makes the window empty. With n = 10, the window [0, 9] would
      // leave nothing out and becomes [0, 8]; with n = 1 the result is [0, -1].
      p.maxIndex = static_cast<int32_t>(between(rng, p.minIndex - 1, n - 1));
      if (p.minIndex == 0 && p.maxIndex == n - 1) p.maxIndex = n - 2;
      break;
    case Failure::shortBuffer:
      // At most n - 1, so the job's last index lies past the end. A length of 0 gives the empty
      // window [0, -1].
      p.bufferLength = static_cast<int32_t>(between(rng, 0, n - 1));
      p.minIndex = 0;
      p.maxIndex = p.bufferLength - 1;
      break;
    case Failure::windowOutside:
      p.bufferLength = static_cast<int32_t>(between(rng, 0, n));
      // One end is outside either way: a negative start with the true last index, or start 0 with
      // an end 1 to 1000 too far. For a buffer of 10 that is, say, [-5, 9] or [0, 10].
      p.minIndex = rng.below(3) == 0 ? -static_cast<int32_t>(between(rng, 1, 1000)) : 0;
      p.maxIndex =
          p.bufferLength - 1 + static_cast<int32_t>(p.minIndex < 0 ? 0 : between(rng, 1, 1000));
      if (rng.below(8) == 0) p.maxIndex = kLargestRange;
      break;
    default:
      // The access failures keep the whole buffer as their window, so that no index check can fail
      // in their place.
      p.minIndex = 0;
      p.maxIndex = n - 1;
      break;
  }
  // The failing index must be known for each range: ranges of a known size, or a schedule.
  if ((p.failure == Failure::narrowWindow || p.failure == Failure::shortBuffer) &&
      p.options.schedule.empty() && p.options.rangeSize == 0)
    p.options.rangeSize = static_cast<int32_t>(between(rng, 1, p.length));
}

const char* layout_name(Layout l) {
  switch (l) {
    case Layout::separate:
      return "separate";
    case Layout::inPlace:
      return "in place";
    case Layout::shifted:
      return "shifted";
  }
  return "?";
}

const char* failure_name(Failure f) {
  static const char* const kNames[] = {"none",  "narrow window", "short buffer",  "denied",
                                       "stale", "no handle",     "window outside"};
  return kNames[static_cast<int>(f)];
}

}  // namespace

JobPlan plan_job(uint64_t seed, const std::vector<std::vector<bool>>& built, int engineThreads,
                 bool large) {
  test::Rng rng(seed);
  JobPlan p;
  p.seed = seed;
  const std::span<const KernelInfo> table = kernel_table();
  for (;;) {
    // Row and variant are both drawn again until the library has the kernel. At least one entry of
    // `built` must be true, or the loop does not end.
    const std::size_t row = rng.below(table.size());
    const auto variant = static_cast<int>(rng.below(built.size()));
    if (!built[static_cast<std::size_t>(variant)][row]) continue;
    p.kernel = &table[row];
    p.variant = variant;
    break;
  }
  const KernelInfo& k = *p.kernel;
  p.length = random_length(rng, large);
  p.paramSet = static_cast<int>(rng.below(static_cast<uint64_t>(test::param_set_count())));
  p.randomFloats = rng.below(8) == 0;
  for (std::size_t a = 0; a < k.arrays.size(); ++a) p.offsets.push_back(between(rng, 0, 63));

  int threadLimit = engineThreads;
  if (rng.below(30) == 0) {
    p.ownEngineThreads = static_cast<int>(between(rng, 1, 4));
    // Keeps the thread and list counts drawn below within the job's own engine.
    threadLimit = p.ownEngineThreads;
  }
  if (overlap_allowed(k) && p.length > 0) {
    const uint64_t r = rng.below(10);
    if (r < 2) {
      p.layout = Layout::inPlace;
    } else if (r < 4 && p.length <= 8192) {
      // Any shift is allowed; most stay within the 256 bytes where the loops change.
      p.layout = Layout::shifted;
      const auto size = static_cast<int64_t>(elem_type_size(k.arrays[0].type));
      // For 4-byte elements the usual limit is 64 elements. The shift may exceed the length, and
      // then the two arrays do not overlap.
      const int64_t most = rng.below(4) ? kMaxShiftBytes / size : p.length;
      p.shift = between(rng, 1, most) * (rng.below(2) ? 1 : -1);
    }
  }
  if (p.layout == Layout::shifted) {
    // Ascending on one worker: the only order in which an overlap ahead is defined.
    p.options.threads = 1;
  } else {
    const uint64_t r = rng.below(4);
    p.options.threads = r == 0 ? 0 : r == 1 ? 1 : static_cast<int>(between(rng, 1, threadLimit));
  }
  const uint64_t size = rng.below(100);
  if (size < 40) {
    p.options.rangeSize = 0;
  } else if (size < 65) {
    p.options.rangeSize = static_cast<int32_t>(between(rng, 1, 64));
  } else if (size < 80) {
    p.options.rangeSize = kLargestRange;
  } else {
    p.options.rangeSize = static_cast<int32_t>(between(rng, 1, std::max<int64_t>(1, p.length)));
  }
  // A schedule deals ranges to its lists at random, which would break the ascending order a
  // shifted job needs.
  if (p.layout != Layout::shifted && rng.below(10) == 0) {
    p.options.threads = 0;
    p.options.schedule =
        random_schedule(rng, p.length, static_cast<int>(between(rng, 1, threadLimit)));
  }
  // Comes last because it reads the length and the schedule and may replace a range size of 0.
  plan_failure(rng, p);
  return p;
}

std::string JobPlan::describe() const {
  std::ostringstream text;
  // The seed is printed with its 0x so that --job can read it back; std::dec returns the later
  // numbers to decimal.
  text << kernel->name << " on library " << variant << ", seed 0x" << std::hex << seed << std::dec
       << ", length " << length << ", parameter set " << paramSet
       << (randomFloats ? " with random floats" : "") << ", " << layout_name(layout);
  if (layout == Layout::shifted) text << " by " << shift;
  text << ", threads " << options.threads << ", range size " << options.rangeSize;
  if (!options.schedule.empty()) text << ", a schedule of " << options.schedule.size() << " lists";
  if (ownEngineThreads) text << ", own engine of " << ownEngineThreads << " threads";
  if (failure != Failure::none) {
    text << ", failure '" << failure_name(failure) << "' on " << kernel->arrays[failingArray].name
         << " (length " << bufferLength << ", window [" << minIndex << ", " << maxIndex << "])";
  }
  return text.str();
}

JobArrays::JobArrays(const JobPlan& plan, bool placed, int64_t length, const std::byte* input)
    : kernel_(*plan.kernel), length_(length), record_(plan.kernel->jobSize) {
  const KernelInfo& k = kernel_;
  test::Rng rng(plan.seed ^ 0x9e3779b97f4a7c15ull);
  const bool shared = placed && plan.layout != Layout::separate;
  storage_.resize(k.arrays.size());
  bases_.resize(k.arrays.size());
  for (std::size_t a = 0; a < k.arrays.size(); ++a) {
    const ArrayInfo& info = k.arrays[a];
    const auto size = static_cast<int64_t>(elem_type_size(info.type));
    // Drawn before the shared case skips ahead, so each array takes exactly one draw in every
    // layout. The random parameters drawn at the end are therefore the same for a job and its
    // references.
    const uint64_t dataSeed = rng.next();
    if (shared && a == 1) {  // the output, in the input's buffer
      bases_[1] = bases_[0] + (plan.layout == Layout::shifted ? plan.shift : 0) * size;
      continue;
    }
    // Room on both sides of the input, as the shift may have either sign: 100 elements shifted by
    // -3 take 106.
    const int64_t margin = shared ? std::max<int64_t>(plan.shift, -plan.shift) : 0;
    const int64_t offset = placed && plan.layout == Layout::separate ? plan.offsets[a] : 0;
    std::vector<std::byte>& bytes = storage_[a];
    // Of the 128 spare bytes, 1 to 64 go to reaching the next 64-byte line and at least 64 remain
    // after the last element. An array the kernel does not read keeps this fill until it is
    // written.
    bytes.assign(static_cast<std::size_t>((length + offset + 2 * margin) * size + 128),
                 std::byte{0xA5});
    const auto misalignment = reinterpret_cast<uintptr_t>(bytes.data()) % 64;
    std::byte* base = bytes.data() + (64 - misalignment) + (offset + margin) * size;
    bases_[a] = base;
    if (!info.read()) continue;
    const auto count = static_cast<std::size_t>(length * size);
    if (count == 0) continue;  // nothing to fill, and an empty source may be null
    if (a == 0 && input) {
      std::memcpy(base, input, count);
    } else if (info.type == ElemType::f32) {
      const std::vector<uint32_t> bits =
          test::mixed_float_bits(static_cast<std::size_t>(length), dataSeed);
      std::memcpy(base, bits.data(), count);
    } else {
      test::Rng data(dataSeed);
      for (std::size_t i = 0; i < count; ++i) base[i] = static_cast<std::byte>(data.next32() >> 24);
    }
  }
  for (std::size_t a = 0; a < k.arrays.size(); ++a) {
    std::byte* field = record_.data() + k.arrays[a].offset;
    if (!k.arrays[a].checked) {
      std::memcpy(field, &bases_[a], sizeof(void*));
      continue;
    }
    const auto n = static_cast<int32_t>(length);
    // The window is the whole buffer, which for n = 0 is [0, -1]. Each checked array uses its own
    // version word, so `a` must stay below the size of versionWords_.
    CheckedBuffer buffer{bases_[a], n, 0, n - 1, {&versionWords_[a], 0, static_cast<uint32_t>(a)},
                         0};
    // Only the placed job is spoiled, and only its descriptor and version word: the storage still
    // holds all `length` elements.
    if (placed && plan.failure != Failure::none && a == plan.failingArray) {
      buffer.length = plan.bufferLength;
      buffer.minIndex = plan.minIndex;
      buffer.maxIndex = plan.maxIndex;
      if (plan.failure == Failure::denied)
        versionWords_[a] = k.arrays[a].written() ? kSafetyNoWrite : kSafetyNoRead;
      // The handle keeps the 0 it was built with while the word becomes 8. Setting the word after
      // building the handle works because the handle holds its address.
      if (plan.failure == Failure::stale) versionWords_[a] = 1u << 3;
      if (plan.failure == Failure::noHandle) buffer.safety.versionNode = nullptr;
    }
    std::memcpy(field, &buffer, sizeof buffer);
  }
  // The parameters of the plan's set, as the test suites number them; float ones at random.
  const test::GenericJob params(k, 0, 0, plan.paramSet);
  for (const ParamInfo& p : k.params) {
    const std::size_t bytes = p.type == ParamType::f32 || p.type == ParamType::i32 ? 4 : 1;
    std::memcpy(record_.data() + p.offset, params.record.data() + p.offset, bytes);
    if (plan.randomFloats && p.type == ParamType::f32) {
      const uint32_t bits = rng.next32();
      std::memcpy(record_.data() + p.offset, &bits, 4);
    }
  }
}

std::vector<std::vector<std::byte>> JobArrays::written() const {
  std::vector<std::vector<std::byte>> out;
  for (std::size_t a = 0; a < kernel_.arrays.size(); ++a) {
    if (!kernel_.arrays[a].written()) continue;
    const auto bytes = static_cast<std::size_t>(length_) * elem_type_size(kernel_.arrays[a].type);
    // Copies the elements, so later writes do not change the result. An empty job still adds an
    // empty entry for each written array, which keeps positions in step with written_arrays.
    out.emplace_back(bases_[a], bases_[a] + bytes);
  }
  return out;
}

}  // namespace swath::stress
