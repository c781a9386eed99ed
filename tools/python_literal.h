// The subset of Python literal syntax that .npy headers are written in: one dict with str keys,
// whose values are str, int, True, False, None, tuples and lists of them. Parsed the way
// Python's literal_eval reads it (quotes, prefixes, escapes, implicit concatenation, comments,
// line continuations, integer bases and underscores), without recursion beyond a small depth.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace swath::tools {

struct PyValue {
  enum class Kind { string, bytes, integer, boolean, none, tuple, list };
  Kind kind = Kind::none;
  std::string text;            // string, bytes: the decoded characters (non-ASCII as 0x80)
  bool negative = false;       // integer: its sign (never set for zero)
  uint64_t magnitude = 0;      // integer: its absolute value, when it fits
  bool huge = false;           // integer: the absolute value exceeds 2^64-1
  bool truth = false;          // boolean
  std::vector<PyValue> items;  // tuple, list
};

// Entries in written order; a key given twice appears twice (Python keeps the last).
using PyDict = std::vector<std::pair<std::string, PyValue>>;

// Text that is not such a dict literal. The message is one line naming what is wrong.
class PyLiteralError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

PyDict parse_python_dict(std::string_view text);

}  // namespace swath::tools
