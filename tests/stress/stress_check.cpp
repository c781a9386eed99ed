/*
 * Turns a job's outcome into a verdict: an empty string when it is as it must be, otherwise a text
 * that describes what differs. The comparisons walk the written arrays in table order, so entry w
 * of a Written belongs to entry w of the kernel's written arrays. For a planned failure, the
 * messages it may give are rebuilt from the plan, and the result must carry one of them exactly.
 * No state is kept between calls.
 */
#include "stress_check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "element_bits.h"
#include "support/accuracy_class.h"

namespace swath::stress {
namespace {

// The filter and order must stay those of JobArrays::written(), or index w would name the wrong
// array and take the wrong element size. The pointers go into k.arrays.
std::vector<const ArrayInfo*> written_arrays(const KernelInfo& k) {
  std::vector<const ArrayInfo*> out;
  for (const ArrayInfo& a : k.arrays) {
    if (a.written()) out.push_back(&a);
  }
  return out;
}

std::string hex(const std::byte* element, std::size_t size) {
  uint64_t bits = 0;
  // An element may have at most 8 bytes; a shorter one leaves the rest of `bits` zero. On a
  // little-endian machine the bytes 00 00 80 3F print as 0x3f800000.
  std::memcpy(&bits, element, size);
  std::ostringstream text;
  text << "0x" << std::hex << bits;
  return text.str();
}

std::string difference(const ArrayInfo& array, std::size_t index, const std::byte* got,
                       const std::byte* expected, const char* what) {
  const std::size_t size = elem_type_size(array.type);
  std::ostringstream text;
  text << array.name << "[" << index << "] is " << hex(got, size) << ", " << what << " "
       << hex(expected, size);
  return text.str();
}

const std::string kSentence =
    "A checked buffer may be read and written only at the indices of the range being processed. "
    "Keep inputs and outputs in separate buffers so that elements processed in parallel never "
    "race.";

// The failure the kernel reports at index i of a buffer of `length` elements whose window, as
// narrowed for the range, is [lo, hi].
std::string index_message(int64_t i, int64_t lo, int64_t hi, int32_t length) {
  std::ostringstream text;
  // An index inside the buffer blames the window, one past its end the length: index 0 with length
  // 10 and window [2, 5] takes this branch, index 5 with length 5 and window [0, 4] the other.
  if (i < length && (lo != 0 || hi != int64_t{length} - 1)) {
    text << "Index " << i << " is outside the window [" << lo << "..." << hi
         << "] of the range being processed.\n"
         << kSentence;
  } else {
    text << "Index " << i << " is out of range for length " << length << ".";
  }
  return text.str();
}

// Every message a range of the job can end it with: the first index of each range outside the
// caller's window narrowed to that range. Which range fails first depends on the workers.
std::set<std::string> window_messages(const JobPlan& plan) {
  std::vector<ElementRange> ranges;
  if (!plan.options.schedule.empty()) {
    for (const auto& list : plan.options.schedule) {
      for (ElementRange r : list) {
        if (r.begin < r.end) ranges.push_back(r);
      }
    }
  } else {
    // Must be above 0, or the loop would not advance; plan_failure sets it for the index failures
    // when there is no schedule.
    const int64_t size = plan.options.rangeSize;
    for (int64_t at = 0; at < plan.length; at += size) {
      ranges.push_back({static_cast<int32_t>(at),
                        static_cast<int32_t>(std::min<int64_t>(plan.length, at + size))});
    }
  }
  std::set<std::string> messages;
  for (ElementRange r : ranges) {
    const int64_t lo = std::max<int64_t>(plan.minIndex, r.begin);
    const int64_t hi = std::min<int64_t>(plan.maxIndex, r.end - 1);
    int64_t i = r.begin;
    // With the window [2, 5], range [0, 8) starts before it and fails at 0; [4, 8) starts inside
    // and fails at 6; [2, 6) passes and gives no message; [6, 8) is narrowed to lo 6 and hi 5,
    // which holds nothing, and fails at 6.
    if (r.begin >= lo && r.begin <= hi) {
      if (hi + 1 >= r.end) continue;  // the whole range is inside the window
      i = hi + 1;
    }
    messages.insert(index_message(i, lo, hi, plan.bufferLength));
  }
  return messages;
}

}  // namespace

std::string same_bits(const KernelInfo& k, const Written& expected, const Written& got) {
  const std::vector<const ArrayInfo*> arrays = written_arrays(k);
  for (std::size_t w = 0; w < arrays.size(); ++w) {
    // Compares bytes, not numbers, so +0 and -0 differ. The search below runs only on a mismatch,
    // to find its index.
    if (expected[w] == got[w]) continue;
    const std::size_t size = elem_type_size(arrays[w]->type);
    for (std::size_t i = 0; i * size < got[w].size(); ++i) {
      if (std::memcmp(&got[w][i * size], &expected[w][i * size], size) != 0)
        return difference(*arrays[w], i, &got[w][i * size], &expected[w][i * size],
                          "the same library on one thread gives");
    }
  }
  return {};
}

std::string agrees_by_class(const KernelInfo& k, const Written& scalar, const Written& got,
                            const std::byte* record, const std::byte* input, int samples) {
  const Accuracy& a = k.accuracy;
  const std::vector<const ArrayInfo*> arrays = written_arrays(k);
  if (a.cls == AccuracyClass::steps) {
    // Float in, float out; judged by the class itself, at indices spread over the job.
    const std::size_t n = got[0].size() / 4;
    for (int s = 0; s < samples && n > 0; ++s) {
      // Stays below n because s is below samples. For 1000 elements and 32 samples the indices run
      // 0, 31, 62 up to 968; with fewer elements than samples some repeat.
      const std::size_t i = n * static_cast<std::size_t>(s) / static_cast<std::size_t>(samples);
      float x, y;
      std::memcpy(&x, input + 4 * i, 4);
      std::memcpy(&y, &got[0][4 * i], 4);
      const std::string why = test::outside_class(k, record, x, y);
      if (!why.empty()) {
        return std::string(arrays[0]->name) + "[" + std::to_string(i) + "] for input " +
               test::describe_bits(test::bits_of(x)) + " is " +
               test::describe_bits(test::bits_of(y)) + ": " + why;
      }
    }
    return {};
  }
  // A bound of 1 allows 3 steps: one library may be 1 above the true value and the other 1 below,
  // plus one. The 0 for exact kernels switches off the distance test below.
  const uint64_t allowed =
      a.cls == AccuracyClass::exact ? 0 : static_cast<uint64_t>(2 * a.boundUlp + 1);
  for (std::size_t w = 0; w < arrays.size(); ++w) {
    if (scalar[w] == got[w]) continue;
    const ElemType type = arrays[w]->type;
    const std::size_t size = elem_type_size(type);
    for (std::size_t i = 0; i * size < got[w].size(); ++i) {
      const std::byte* g = &got[w][i * size];
      const std::byte* e = &scalar[w][i * size];
      if (std::memcmp(g, e, size) == 0) continue;
      // A NaN against a number passes neither test below and is reported. Numbers of types other
      // than f32 must match bit for bit, whatever the class allows.
      const bool nanG = tools::is_nan_element(type, g), nanE = tools::is_nan_element(type, e);
      if (nanG && nanE && !a.nanBitsFixed) continue;
      if (type == ElemType::f32 && allowed > 0 && !nanG && !nanE &&
          tools::float_ulp_distance(g, e) <= allowed)
        continue;
      return difference(*arrays[w], i, g, e, "the scalar library gives");
    }
  }
  return {};
}

std::string is_expected_failure(const JobPlan& plan, const JobResult& result) {
  const ArrayInfo& array = plan.kernel->arrays[plan.failingArray];
  std::string type = "AccessViolation";
  std::set<std::string> messages;
  switch (plan.failure) {
    case Failure::none:
      return "no failure was planned";
    case Failure::narrowWindow:
    case Failure::shortBuffer:
      type = "IndexOutOfRange";
      messages = window_messages(plan);
      break;
    case Failure::denied:
      messages = {array.written() ? "the buffer may not be written" : "the buffer may not be read"};
      break;
    case Failure::stale:
      messages = {"the buffer's safety handle is stale"};
      break;
    case Failure::noHandle:
      messages = {"the buffer has no safety handle"};
      break;
    case Failure::windowOutside: {
      std::ostringstream text;
      text << "checked buffer '" << array.name << "' of " << plan.kernel->name << ": the window ["
           << plan.minIndex << ", " << plan.maxIndex << "] is not inside its " << plan.bufferLength
           << " elements";
      // This failure is a rejection, not an abort, so the case returns here instead of reaching
      // the abort check below.
      if (result.status != JobResult::Status::rejected || result.message != text.str())
        return "expected the rejection \"" + text.str() + "\", got " + result.describe();
      return {};
    }
  }
  // The set has at least one entry here, which makes messages.begin() valid to read: for the index
  // failures, plan_failure leaves at least one index of the job outside the window, and the ranges
  // cover them all.
  if (!result.aborted() || result.exceptionType != type || !messages.count(result.message)) {
    return "expected an abort " + type + ": " + *messages.begin() +
           (messages.size() > 1 ? " (or another range's)" : "") + ", got " + result.describe();
  }
  return {};
}

}  // namespace swath::stress
