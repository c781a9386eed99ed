#include "npy_header.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>

#include "python_literal.h"

namespace swath::tools {

namespace {

// Type strings without their byte-order mark, and the size of their elements.
struct KnownType {
  std::string_view code;
  std::size_t size;
};
constexpr std::array<KnownType, 12> kKnownTypes{{{"f2", 2},
                                                 {"f4", 4},
                                                 {"f8", 8},
                                                 {"i1", 1},
                                                 {"u1", 1},
                                                 {"i2", 2},
                                                 {"u2", 2},
                                                 {"i4", 4},
                                                 {"u4", 4},
                                                 {"i8", 8},
                                                 {"u8", 8},
                                                 {"b1", 1}}};

// No entry in the table has size 0, so 0 is free to mean an unknown code.
std::size_t code_size(std::string_view code) {
  for (const KnownType& t : kKnownTypes) {
    if (t.code == code) return t.size;
  }
  return 0;
}

// Long or odd values shortened for a one-line message.
std::string quoted(std::string_view text) {
  std::string out = "'";
  // A byte of 0x80 and up becomes '?' whether char is signed or not: as a negative value it fails
  // the first test, as a positive one the second.
  for (char c : text.substr(0, 40)) out += c >= 0x20 && c < 0x7f ? c : '?';
  return out + (text.size() > 40 ? "...'" : "'");
}

// NumPy's largest array size and dimension (its index type's maximum).
constexpr uint64_t kMaxIndex = std::numeric_limits<int64_t>::max();

void read_descr(const PyValue& value, NpyHeader& header) {
  if (value.kind != PyValue::Kind::string) throw NpyHeaderError("'descr' is not a str");
  std::string_view type = value.text;
  // No byte-order mark means native order, as "=" does; "|" (not applicable) is native too.
  char order = '=';
  if (!type.empty() && std::string_view("<>|=").find(type[0]) != std::string_view::npos) {
    order = type[0];
    type.remove_prefix(1);
  }
  const std::size_t size = type.size() == 2 ? code_size(type) : 0;
  if (size == 0) throw NpyHeaderError("unsupported dtype " + quoted(value.text));
  // Native order is little-endian on every machine the library runs on. Big-endian data is
  // kept as stored, under its own type string, for the reader's user to refuse or convert.
  header.descr = std::string(size == 1 ? "|" : order == '>' ? ">" : "<") + std::string(type);
  header.itemSize = size;
}

void read_shape(const PyValue& value, NpyHeader& header) {
  bool integers = value.kind == PyValue::Kind::tuple;
  // An empty tuple passes and gives a 0-d array. "(3)" is parsed as the integer 3, not a tuple, so
  // it is refused where "(3,)" is accepted.
  for (const PyValue& d : value.items) integers = integers && d.kind == PyValue::Kind::integer;
  if (!integers) throw NpyHeaderError("'shape' is not a tuple of integers");
  if (value.items.size() > kNpyMaxDimensions) {
    throw NpyHeaderError("'shape' has " + std::to_string(value.items.size()) +
                         " dimensions; at most " + std::to_string(kNpyMaxDimensions) +
                         " are supported");
  }
  // Like NumPy, the bytes the non-zero dimensions span must stay within its index type even
  // when another dimension is zero.
  uint64_t bytes = header.itemSize;
  for (const PyValue& d : value.items) {
    if (d.negative) {
      throw NpyHeaderError("'shape' has a negative dimension (-" +
                           (d.huge ? std::string("...") : std::to_string(d.magnitude)) + ")");
    }
    // huge has to be tested too, since magnitude no longer holds the value once it is set.
    if (d.huge || d.magnitude > kMaxIndex) {
      throw NpyHeaderError("'shape' has a dimension beyond 2^63-1");
    }
    // Dividing keeps the test itself from overflowing, and skipping zeros avoids a division by
    // zero. With 4-byte items and a dimension of 2^61, the quotient is 3 and 4 > 3 refuses it.
    if (d.magnitude != 0 && bytes > kMaxIndex / d.magnitude) {
      throw NpyHeaderError("'shape' describes more than 2^63-1 bytes");
    }
    if (d.magnitude != 0) bytes *= d.magnitude;
    header.shape.push_back(static_cast<std::size_t>(d.magnitude));
  }
}

}  // namespace

NpyHeader parse_npy_header(std::string_view text) {
  PyDict entries;
  try {
    entries = parse_python_dict(text);
  } catch (const PyLiteralError& e) {
    throw NpyHeaderError(std::string("malformed .npy header: ") + e.what());
  }
  // A key given twice keeps its last value, as in Python.
  std::map<std::string_view, const PyValue*> keys;
  // The map holds views and pointers into entries, so entries must stay alive and unchanged while
  // keys is used.
  for (const auto& [key, value] : entries) keys[key] = &value;
  for (const auto& [key, value] : keys) {
    if (key != "descr" && key != "fortran_order" && key != "shape") {
      throw NpyHeaderError(".npy header has an unexpected key " + quoted(key));
    }
  }
  for (const char* key : {"descr", "fortran_order", "shape"}) {
    if (!keys.contains(key)) throw NpyHeaderError(".npy header has no '" + std::string(key) + "'");
  }
  NpyHeader header;
  // operator[] would add a null pointer for a missing key; the loop above has ruled that out.
  read_descr(*keys["descr"], header);
  const PyValue& order = *keys["fortran_order"];
  if (order.kind != PyValue::Kind::boolean) {
    throw NpyHeaderError("'fortran_order' is not True or False");
  }
  header.fortranOrder = order.truth;
  read_shape(*keys["shape"], header);
  return header;
}

std::size_t npy_item_size(std::string_view descr) {
  if (descr.size() != 3) return 0;
  const std::size_t size = code_size(descr.substr(1));
  const bool canonical = size == 1 ? descr[0] == '|' : descr[0] == '<' || descr[0] == '>';
  return canonical ? size : 0;
}

}  // namespace swath::tools
