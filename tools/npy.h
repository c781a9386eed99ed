// NumPy .npy files: one little-endian array of any shape (versions 1.0, 2.0 and 3.0).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "swath/kernel_table.h"

namespace swath::tools {

struct NpyArray {
  std::string descr;               // canonical type string: "<f4", "|u1", "|b1", ">f4", ...
  std::vector<std::size_t> shape;  // empty for a 0-d array (one element)
  bool fortranOrder = false;       // element order in data; element-wise kernels keep it
  std::vector<std::byte> data;     // the elements, as stored

  std::size_t count() const;  // product of shape
};

// A file that cannot be read or is not an array of a supported type; the message names the file.
class NpyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An open .npy file whose header has been read, so that its type, shape and size can be checked
// before any of its data is read or memory is set aside for it. "-" is standard input; a FIFO
// is read as its writer writes (opening one waits for a writer). Versions 1.0, 2.0 and 3.0 are
// read, the twelve element types of npy_header.h. No byte-order mark, "=", "|" and "<" are
// little-endian ("<f4"), as is any order of a one-byte type ("|u1"); ">" data is read as stored
// and named so (">f4"), for the caller to refuse.
class NpyReader {
 public:
  explicit NpyReader(const std::string& path);  // throws NpyError
  ~NpyReader();
  NpyReader(const NpyReader&) = delete;
  NpyReader& operator=(const NpyReader&) = delete;

  const std::string& name() const { return name_; }   // the path, or "standard input"
  const NpyArray& header() const { return header_; }  // descr, shape and order; no data
  std::size_t data_bytes() const { return bytes_; }
  // Reads the data, once. Throws NpyError for a short or long file, std::runtime_error naming
  // the file and the size when memory runs out.
  NpyArray read();

 private:
  void read_header();

  std::string name_;
  int fd_ = -1;
  bool owned_ = true;  // closed by the destructor; standard input is not
  NpyArray header_;
  std::size_t bytes_ = 0;
};

// Reads the whole file, as NpyReader(path).read().
NpyArray read_npy(const std::string& path);
// Writes array to path as write_output_file does ("-" for standard output, files replaced
// all-or-nothing); the header is padded so the data starts on a 64-byte boundary. Throws
// std::runtime_error on failure.
void write_npy(const std::string& path, const NpyArray& array);
// Writes several arrays, all or nothing as write_output_files does.
void write_npy_files(const std::vector<std::pair<std::string, const NpyArray*>>& files);

// The canonical type string of an element type ("<f4", "|b1", halves "<f2"); empty for none.
std::string_view npy_descr(ElemType type);

}  // namespace swath::tools
