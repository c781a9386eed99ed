#include "npy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <regex>

#include "atomic_file.h"

namespace swath::tools {

namespace {

constexpr std::string_view kMagic{"\x93NUMPY", 6};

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

const KnownType* known_type(std::string_view code) {
  for (const KnownType& t : kKnownTypes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to size bytes, fewer only at end of file.
std::size_t read_up_to(int fd, void* buffer, std::size_t size, const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, static_cast<char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw NpyError("cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

struct Header {
  std::string descr;
  bool fortranOrder;
  std::vector<std::size_t> shape;
  std::size_t itemSize;
};

// The header is a Python dict literal: {'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }
Header parse_header(const std::string& text, const std::string& path) {
  static const std::regex descrKey(R"(['"]descr['"]\s*:\s*['"]([^'"]*)['"])");
  static const std::regex orderKey(R"(['"]fortran_order['"]\s*:\s*(True|False))");
  static const std::regex shapeKey(R"(['"]shape['"]\s*:\s*\(([^)]*)\))");
  static const std::regex shapeTuple(R"(\s*(\d+\s*(,\s*\d+\s*)*,?\s*)?)");
  static const std::regex dimension(R"(\d+)");
  std::smatch descr, order, shape;
  if (!std::regex_search(text, descr, descrKey) || !std::regex_search(text, order, orderKey) ||
      !std::regex_search(text, shape, shapeKey)) {
    throw NpyError(path + ": malformed .npy header");
  }
  Header header;
  header.fortranOrder = order[1] == "True";

  const std::string type = descr[1];
  const KnownType* known =
      type.size() == 3 ? known_type(std::string_view(type).substr(1)) : nullptr;
  if (known == nullptr || std::string_view("<>|=").find(type[0]) == std::string_view::npos) {
    throw NpyError(path + ": unsupported dtype '" + type + "'");
  }
  if (known->size == 1 || type[0] == '<' || type[0] == '=') {
    header.descr = type;
    header.descr[0] = known->size == 1 ? '|' : '<';
  } else {
    throw NpyError(path + ": unsupported dtype '" + type + "' (only little-endian data is read)");
  }
  header.itemSize = known->size;

  const std::string dims = shape[1];
  if (!std::regex_match(dims, shapeTuple))
    throw NpyError(path + ": malformed shape (" + dims + ")");
  for (auto it = std::sregex_iterator(dims.begin(), dims.end(), dimension);
       it != std::sregex_iterator(); ++it) {
    const std::string digits = it->str();
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
      throw NpyError(path + ": shape dimension " + digits + " is too large");
    }
    header.shape.push_back(value);
  }
  return header;
}

std::string format_header(const NpyArray& array) {
  std::string shape = "(";
  for (std::size_t i = 0; i < array.shape.size(); ++i) {
    if (i > 0) shape += ", ";
    shape += std::to_string(array.shape[i]);
  }
  shape += array.shape.size() == 1 ? ",)" : ")";
  std::string dict = "{'descr': '" + array.descr +
                     "', 'fortran_order': " + (array.fortranOrder ? "True" : "False") +
                     ", 'shape': " + shape + ", }";
  // Version 1.0 has a 2-byte header length; longer headers need 2.0 and its 4-byte length.
  const bool wide = dict.size() + 1 + 10 > 65535;
  const std::size_t prefix = wide ? 12 : 10;
  const std::size_t padded = (prefix + dict.size() + 1 + 63) / 64 * 64;
  dict.append(padded - prefix - dict.size() - 1, ' ');
  dict += '\n';
  std::string out(kMagic);
  out += static_cast<char>(wide ? 2 : 1);
  out += '\0';
  const std::size_t length = dict.size();
  for (std::size_t i = 0; i < (wide ? 4u : 2u); ++i) out += static_cast<char>(length >> (8 * i));
  return out + dict;
}

}  // namespace

std::size_t NpyArray::count() const {
  std::size_t n = 1;
  for (std::size_t d : shape) n *= d;
  return n;
}

NpyArray read_npy(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw NpyError("cannot open " + path + ": " + std::strerror(errno));
  Descriptor file(fd);
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    throw NpyError("cannot read " + path + ": " + std::strerror(EISDIR));
  }

  unsigned char prefix[12];
  if (read_up_to(fd, prefix, 8, path) != 8 || std::memcmp(prefix, kMagic.data(), 6) != 0) {
    throw NpyError(path + ": not a NumPy .npy file");
  }
  const int major = prefix[6];
  if (major < 1 || major > 3) {
    throw NpyError(path + ": unsupported .npy version " + std::to_string(major));
  }
  const std::size_t lengthBytes = major == 1 ? 2 : 4;
  if (read_up_to(fd, prefix + 8, lengthBytes, path) != lengthBytes) {
    throw NpyError(path + ": truncated .npy header");
  }
  std::size_t headerLength = 0;
  for (std::size_t i = 0; i < lengthBytes; ++i)
    headerLength |= std::size_t{prefix[8 + i]} << (8 * i);
  std::string text(headerLength, '\0');
  if (read_up_to(fd, text.data(), headerLength, path) != headerLength) {
    throw NpyError(path + ": truncated .npy header");
  }
  Header header = parse_header(text, path);

  NpyArray array;
  array.descr = std::move(header.descr);
  array.shape = std::move(header.shape);
  array.fortranOrder = header.fortranOrder;
  std::size_t bytes = header.itemSize;
  for (std::size_t d : array.shape) {
    if (d != 0 && bytes > std::numeric_limits<std::size_t>::max() / d) {
      throw NpyError(path + ": array too large");
    }
    bytes *= d;
  }
  // Grow as the data arrives, so a corrupt shape cannot demand memory the file does not back.
  constexpr std::size_t kChunk = std::size_t{64} << 20;
  while (array.data.size() < bytes) {
    const std::size_t have = array.data.size();
    const std::size_t want = std::min(kChunk, bytes - have);
    array.data.resize(have + want);
    const std::size_t got = read_up_to(fd, array.data.data() + have, want, path);
    if (got != want) {
      throw NpyError(path + ": truncated data (" + std::to_string(have + got) + " of " +
                     std::to_string(bytes) + " bytes)");
    }
  }
  char extra;
  if (read_up_to(fd, &extra, 1, path) != 0) {
    throw NpyError(path + ": unexpected bytes after the array data");
  }
  return array;
}

void write_npy(const std::string& path, const NpyArray& array) {
  const std::string type = array.descr.size() == 3 ? array.descr.substr(1) : std::string();
  const KnownType* known = known_type(type);
  if (known == nullptr || array.data.size() != array.count() * known->size) {
    throw std::invalid_argument("write_npy: data does not match dtype '" + array.descr +
                                "' and shape");
  }
  const std::string header = format_header(array);
  write_file_atomically(path,
                        {header, std::string_view(reinterpret_cast<const char*>(array.data.data()),
                                                  array.data.size())});
}

std::string_view npy_descr(ElemType type) {
  switch (type) {
    case ElemType::none:
      return {};
    case ElemType::f16:
      return "<f2";
    case ElemType::f32:
      return "<f4";
    case ElemType::f64:
      return "<f8";
    case ElemType::i8:
      return "|i1";
    case ElemType::u8:
      return "|u1";
    case ElemType::i16:
      return "<i2";
    case ElemType::u16:
      return "<u2";
    case ElemType::i32:
      return "<i4";
    case ElemType::u32:
      return "<u4";
    case ElemType::i64:
      return "<i8";
    case ElemType::u64:
      return "<u8";
    case ElemType::b8:
      return "|b1";
  }
  return {};
}

}  // namespace swath::tools
