// The .npy reader and writer: round trips, other writers' spellings, and malformed files, each
// refused with a message naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "npy.h"
#include "npy_test_files.h"
#include "scratch_dir_test_base.h"

namespace {

namespace fs = std::filesystem;
using swath::test::float_array;
using swath::test::float_bits;
using swath::test::npy_bytes;
using swath::test::npy_dict;
using swath::tools::NpyArray;
using swath::tools::NpyError;
using swath::tools::read_npy;
using swath::tools::write_npy;

using NpyFileTest = swath::test::ScratchDirTest;

// Arrays go to disk and back in a scratch directory: through write_npy and read_npy for the round
// trip, and through npy_bytes and write_raw where a test needs a header that write_npy would not
// produce. Refusals by the reader are expected as NpyError, those by the writer as
// std::invalid_argument. files() lists what is left in the directory, which shows that neither a
// success nor a refusal leaves a stray file.
TEST_F(NpyFileTest, RoundTripKeepsTypeShapeOrderAndBytes) {
  const struct {
    std::string descr;
    std::vector<std::size_t> shape;
    bool fortran;
    std::size_t itemSize;
  } cases[] = {
      {"<f4", {2, 3}, false, 4},   {"<f2", {5}, false, 2}, {"|b1", {}, false, 1},
      {"<u8", {3, 1, 2}, true, 8}, {"|i1", {0}, false, 1}, {"<i4", {1000}, false, 4},
      {">f4", {3}, false, 4},  // big-endian, kept as stored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descr);
    NpyArray a{c.descr, c.shape, c.fortran, {}};
    // The data must match the shape: {3, 1, 2} of 8-byte items takes 48 bytes, and {0} takes none.
    a.data.resize(a.count() * c.itemSize);
    // 37 is odd, so the low byte takes 256 different values before it repeats, and shifted or
    // swapped bytes show up. It wraps at 256: i = 7 gives 260, stored as 4.
    for (std::size_t i = 0; i < a.data.size(); ++i) a.data[i] = std::byte(i * 37 + 1);
    // Keeps bool items at 1 however many there are; the pattern above would give a second one 38.
    if (c.descr == "|b1") a.data.assign(a.data.size(), std::byte{1});
    // Each case writes over the file of the one before, so a single name is expected after the
    // loop.
    write_npy(path("a.npy"), a);
    // The data starts on a 64-byte boundary.
    EXPECT_EQ((fs::file_size(path("a.npy")) - a.data.size()) % 64, 0u);
    const NpyArray b = read_npy(path("a.npy"));
    EXPECT_EQ(b.descr, a.descr);
    EXPECT_EQ(b.shape, a.shape);
    EXPECT_EQ(b.fortranOrder, a.fortranOrder);
    EXPECT_EQ(b.data, a.data);
  }
  EXPECT_EQ(files(), std::set<std::string>{"a.npy"});  // no temporary files left
}

TEST_F(NpyFileTest, ReadsOtherWritersSpellings) {
  // Unpadded headers, "=" byte order, a one-byte type with "<", no trailing comma.
  write_raw("a.npy", npy_bytes("{'descr': '=f4', 'fortran_order': False, 'shape': (2,) }",
                               std::string("\0\0\x80\x3f\0\0\0\x40", 8)));
  // Three one-byte items; '<' means nothing for a single byte, so the type reads back as "|u1".
  write_raw("b.npy", npy_bytes("{'shape': (3,), 'fortran_order': False, 'descr': '<u1'}", "xyz"));
  write_raw("c.npy", npy_bytes(npy_dict("<u1", "(2,)"), "ab", 3));  // version 3.0: UTF-8 header
  const NpyArray a = read_npy(path("a.npy"));
  EXPECT_EQ(a.descr, "<f4");
  // The bytes 00 00 80 3f are 0x3f800000 in little-endian order, the bits of 1.0f; the second item
  // is 2.0f.
  EXPECT_EQ(float_bits(a), (std::vector<uint32_t>{0x3f800000, 0x40000000}));
  const NpyArray b = read_npy(path("b.npy"));
  EXPECT_EQ(b.descr, "|u1");
  EXPECT_EQ(b.shape, std::vector<std::size_t>{3});
  EXPECT_EQ(read_npy(path("c.npy")).data.size(), 2u);
}

TEST_F(NpyFileTest, RejectsMalformedFiles) {
  // Declares two 4-byte floats, so 8 bytes of data are right: 7 are refused as truncated and 9 as
  // having trailing bytes.
  const std::string f4 = "{'descr': '<f4', 'fortran_order': False, 'shape': (2,), }";
  // Version 2.0 declaring a header of 0xfffffff0 bytes in a 100-byte file.
  std::string huge = "\x93NUMPY\x02";
  // The explicit count of 5 is needed because the literal starts with a NUL: the minor version,
  // then the length with its low byte first, f0 ff ff ff, or 4294967280.
  huge += std::string("\0\xf0\xff\xff\xff", 5) + std::string(89, ' ');
  const struct {
    const char* what;
    std::string bytes;
    std::string error;  // a part of the message, which names the file
  } cases[] = {
      {"not npy", "hello, world", "not a NumPy .npy file"},
      {"version 4", std::string("\x93NUMPY\x04\0\0\0", 10), "unsupported .npy version 4.0"},
      {"version 1.1, which NumPy refuses", npy_bytes(f4, "12345678", 1, 1),
       "unsupported .npy version 1.1 (1.0, 2.0 and 3.0 are read)"},
      {"truncated header", npy_bytes(f4, "").substr(0, 20), "truncated .npy header"},
      {"header length beyond the limit", huge, ".npy header of 4294967280 bytes is longer than"},
      {"truncated data", npy_bytes(f4, "1234567"), "truncated data (7 of 8 bytes)"},
      {"trailing bytes", npy_bytes(f4, "123456789"), "unexpected bytes after"},
      {"bad header",
       npy_bytes("{'descr': '<f4', 'fortran_order': False, 'shape': (1, x), }", "1234"),
       "malformed .npy header: unexpected name 'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_raw("bad.npy", c.bytes);
    try {
      read_npy(path("bad.npy"));
      // Without this, a malformed file that was read without an error would pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const NpyError& e) {
      // The path is part of the text searched for, so a message that leaves out the file name
      // fails too.
      EXPECT_NE(std::string(e.what()).find(path("bad.npy") + ": " + c.error), std::string::npos)
          << e.what();
    }
  }
  EXPECT_THROW(read_npy(path("missing.npy")), NpyError);
  // A directory exists and can be opened on Linux, so this is a different failure from the missing
  // path.
  EXPECT_THROW(read_npy(dir_.string()), NpyError);
}

// A header of exactly the largest length read, and one byte longer: the dict padded with
// spaces, as NumPy pads it.
TEST_F(NpyFileTest, ReadsAHeaderOfTheLargestLengthAndNoLonger) {
  for (const std::size_t length : {std::size_t{10000}, std::size_t{10001}}) {
    SCOPED_TRACE(length);
    std::string dict = npy_dict("<f4", "(2,)");
    dict.resize(length - 1, ' ');  // npy_bytes ends it with a newline
    // Eight zero bytes are the right data for two floats, so the header length is the only reason
    // to refuse.
    write_raw("a.npy", npy_bytes(dict, std::string(8, '\0')));
    if (length == 10000) {
      EXPECT_EQ(read_npy(path("a.npy")).data.size(), 8u);
      continue;
    }
    try {
      read_npy(path("a.npy"));
      ADD_FAILURE() << "accepted";
    } catch (const NpyError& e) {
      EXPECT_EQ(std::string(e.what()),
                path("a.npy") + ": .npy header of 10001 bytes is longer than the 10000 allowed");
    }
  }
}

TEST_F(NpyFileTest, WriterRefusesShapesNumPyCannotRead) {
  for (const auto& shape :
       {std::vector<std::size_t>{0, 18446744073709551615u}, std::vector<std::size_t>(65, 1)}) {
    SCOPED_TRACE(shape.size());
    // The data fits each shape, no bytes for the one with a 0 and one 4-byte item for 65 ones, so
    // the shape alone is at fault.
    const NpyArray a{"<f4", shape, false, std::vector<std::byte>(shape.size() == 65 ? 4 : 0)};
    EXPECT_THROW(write_npy(path("a.npy"), a), std::invalid_argument);
  }
  EXPECT_EQ(files(), std::set<std::string>{});
}

}  // namespace
