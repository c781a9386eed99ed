// Which kernels' bits our own code fixes, read from the kernel table alone. A function is ours
// when the table's kernel of that function alone is of the ULP class (our own algorithm within a
// bound, no SLEEF); a kernel's bits are ours when it is exact, of the ULP class, or steps over
// functions that are all ours.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "swath/engine.h"

namespace swath::test {

inline bool function_is_ours(std::string_view fn) {
  for (const KernelInfo& k : kernel_table()) {
    if (k.accuracy.function == fn && k.accuracy.cls == AccuracyClass::ulp) return true;
  }
  return false;
}

inline bool bits_are_ours(const KernelInfo& k) {
  switch (k.accuracy.cls) {
    case AccuracyClass::exact:
    case AccuracyClass::ulp:
      return true;
    case AccuracyClass::sleef:
    case AccuracyClass::steps: {
      std::istringstream functions{std::string(k.accuracy.function)};
      for (std::string fn; functions >> fn;) {
        if (!function_is_ours(fn)) return false;
      }
      return true;
    }
  }
  return false;
}

// The kernels whose bits only our algorithms fix: ours, but not exact (those are fixed by their
// steps, which accuracy/ spells out and the tests compare against).
inline bool bits_fixed_by_our_algorithms(const KernelInfo& k) {
  return bits_are_ours(k) && k.accuracy.cls != AccuracyClass::exact;
}

}  // namespace swath::test
