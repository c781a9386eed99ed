#include "npy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "element_types.h"
#include "memory_budget.h"
#include "npy_header.h"
#include "output_file.h"

namespace swath::tools {

namespace {

constexpr std::string_view kMagic{"\x93NUMPY", 6};
constexpr std::size_t kMaxHeaderLength = 10000;
constexpr std::size_t kPrefixLength = 10;  // magic, version and 2-byte length of version 1.0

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

NpyReader::NpyReader(const std::string& path) : name_(path) {
  if (path == "-") {
    name_ = "standard input";
    fd_ = STDIN_FILENO;
    owned_ = false;
  } else {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw NpyError("cannot open " + path + ": " + std::strerror(errno));
  }
  try {
    read_header();
  } catch (...) {
    if (owned_) close(fd_);
    throw;
  }
}

void NpyReader::read_header() {
  struct stat info;
  if (fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    throw NpyError("cannot read " + name_ + ": " + std::strerror(EISDIR));
  }

  unsigned char prefix[12];
  if (read_up_to(fd_, prefix, 8, name_) != 8 || std::memcmp(prefix, kMagic.data(), 6) != 0) {
    throw NpyError(name_ + ": not a NumPy .npy file");
  }
  const int major = prefix[6], minor = prefix[7];
  // NumPy writes and reads no other versions (it refuses 1.1, for one).
  if (major < 1 || major > 3 || minor != 0) {
    throw NpyError(name_ + ": unsupported .npy version " + std::to_string(major) + "." +
                   std::to_string(minor) + " (1.0, 2.0 and 3.0 are read)");
  }
  const std::size_t lengthBytes = major == 1 ? 2 : 4;
  if (read_up_to(fd_, prefix + 8, lengthBytes, name_) != lengthBytes) {
    throw NpyError(name_ + ": truncated .npy header");
  }
  std::size_t headerLength = 0;
  for (std::size_t i = 0; i < lengthBytes; ++i)
    headerLength |= std::size_t{prefix[8 + i]} << (8 * i);
  // NumPy refuses longer headers by default too; checked before anything is allocated.
  if (headerLength > kMaxHeaderLength) {
    throw NpyError(name_ + ": .npy header of " + std::to_string(headerLength) +
                   " bytes is longer than the " + std::to_string(kMaxHeaderLength) + " allowed");
  }
  std::string text(headerLength, '\0');
  if (read_up_to(fd_, text.data(), headerLength, name_) != headerLength) {
    throw NpyError(name_ + ": truncated .npy header");
  }
  NpyHeader header;
  try {
    header = parse_npy_header(text);
  } catch (const NpyHeaderError& e) {
    throw NpyError(name_ + ": " + e.what());
  }
  header_.descr = std::move(header.descr);
  header_.shape = std::move(header.shape);
  header_.fortranOrder = header.fortranOrder;
  // The header's checks keep this product within 2^63-1.
  bytes_ = header.itemSize;
  for (std::size_t d : header_.shape) bytes_ *= d;
}

NpyReader::~NpyReader() {
  if (owned_) close(fd_);
}

NpyArray NpyReader::read() {
  const auto truncated = [&](std::size_t have) {
    return NpyError(name_ + ": truncated data (" + std::to_string(have) + " of " +
                    std::to_string(bytes_) + " bytes)");
  };
  NpyArray array = header_;
  struct stat info;
  const bool regular = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  const std::string what = "the data of " + name_;
  const off_t at = regular ? lseek(fd_, 0, SEEK_CUR) : -1;
  if (at >= 0) {
    // A regular file's size shows a short file before memory is set aside for it.
    const std::size_t have = info.st_size > at ? static_cast<std::size_t>(info.st_size - at) : 0;
    if (have < bytes_) throw truncated(have);
    array.data = allocate_bytes(bytes_, what);
    const std::size_t got = read_up_to(fd_, array.data.data(), bytes_, name_);
    if (got != bytes_) throw truncated(got);
  } else {
    // A pipe's length is unknown: grow as the data arrives, so a corrupt shape cannot demand
    // memory the stream does not back.
    constexpr std::size_t kChunk = std::size_t{64} << 20;
    while (array.data.size() < bytes_) {
      const std::size_t have = array.data.size();
      const std::size_t want = std::min(kChunk, bytes_ - have);
      try {
        if (array.data.capacity() < have + want) {
          array.data.reserve(std::min(bytes_, std::max(2 * have, have + want)));
        }
        array.data.resize(have + want);
      } catch (const std::bad_alloc&) {
        throw_out_of_memory(bytes_, what);
      }
      const std::size_t got = read_up_to(fd_, array.data.data() + have, want, name_);
      if (got != want) throw truncated(have + got);
    }
  }
  char extra;
  if (read_up_to(fd_, &extra, 1, name_) != 0) {
    throw NpyError(name_ + ": unexpected bytes after the array data");
  }
  return array;
}

NpyArray read_npy(const std::string& path) { return NpyReader(path).read(); }

namespace {

// The file's header, after checking that the array can be written and read back.
std::string checked_header(const NpyArray& array) {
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
  return format_header(text);
}

}  // namespace

void write_npy_files(const std::vector<std::pair<std::string, const NpyArray*>>& files) {
  std::vector<std::string> headers;
  headers.reserve(files.size());
  std::vector<OutputFile> outputs;
  for (const auto& [path, array] : files) {
    headers.push_back(checked_header(*array));
    outputs.push_back(
        {path,
         {headers.back(), std::string_view(reinterpret_cast<const char*>(array->data.data()),
                                           array->data.size())}});
  }
  write_output_files(outputs);
}

void write_npy(const std::string& path, const NpyArray& array) {
  write_npy_files({{path, &array}});
}

std::string_view npy_descr(ElemType type) { return element_format(type).npyDescr; }

}  // namespace swath::tools
