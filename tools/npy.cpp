#include "npy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output_file.h"
#include "npy_header.h"

namespace swath::tools {

namespace {

constexpr std::string_view kMagic{"\x93NUMPY", 6};
constexpr std::size_t kMaxHeaderLength = 10000;
constexpr std::size_t kPrefixLength = 10;  // magic, version and 2-byte length of version 1.0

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

// The header dict, padded with spaces and a newline so the data starts on a 64-byte boundary.
std::string format_header_text(const NpyArray& array) {
  std::string shape = "(";
  for (std::size_t i = 0; i < array.shape.size(); ++i) {
    if (i > 0) shape += ", ";
    shape += std::to_string(array.shape[i]);
  }
  shape += array.shape.size() == 1 ? ",)" : ")";
  std::string dict = "{'descr': '" + array.descr +
                     "', 'fortran_order': " + (array.fortranOrder ? "True" : "False") +
                     ", 'shape': " + shape + ", }";
  const std::size_t padded = (kPrefixLength + dict.size() + 1 + 63) / 64 * 64;
  dict.append(padded - kPrefixLength - dict.size() - 1, ' ');
  return dict + '\n';
}

// Version 1.0: its 2-byte length suffices, as at most 64 dimensions are written.
std::string format_header(const std::string& text) {
  std::string out(kMagic);
  out += '\x01';
  out += '\0';
  out += static_cast<char>(text.size() & 0xff);
  out += static_cast<char>(text.size() >> 8);
  return out + text;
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
  // NumPy refuses longer headers by default too; checked before anything is allocated.
  if (headerLength > kMaxHeaderLength) {
    throw NpyError(path + ": .npy header of " + std::to_string(headerLength) +
                   " bytes is longer than the " + std::to_string(kMaxHeaderLength) + " allowed");
  }
  std::string text(headerLength, '\0');
  if (read_up_to(fd, text.data(), headerLength, path) != headerLength) {
    throw NpyError(path + ": truncated .npy header");
  }
  NpyHeader header;
  try {
    header = parse_npy_header(text);
  } catch (const NpyHeaderError& e) {
    throw NpyError(path + ": " + e.what());
  }

  NpyArray array;
  array.descr = std::move(header.descr);
  array.shape = std::move(header.shape);
  array.fortranOrder = header.fortranOrder;
  // The header's checks keep this product within 2^63-1.
  std::size_t bytes = header.itemSize;
  for (std::size_t d : array.shape) bytes *= d;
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
  const std::size_t itemSize = npy_item_size(array.descr);
  if (itemSize == 0 || array.shape.size() > kNpyMaxDimensions ||
      array.data.size() != array.count() * itemSize) {
    throw std::invalid_argument("write_npy: data does not match dtype '" + array.descr +
                                "' and shape");
  }
  // Never write a header that would not be read back (a zero-element shape can still hold a
  // dimension beyond NumPy's limits).
  const std::string text = format_header_text(array);
  try {
    parse_npy_header(text);
  } catch (const NpyHeaderError& e) {
    throw std::invalid_argument(std::string("write_npy: ") + e.what());
  }
  const std::string header = format_header(text);
  write_output_file(path,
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
