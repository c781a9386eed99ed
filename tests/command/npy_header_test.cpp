// The .npy header parser: NumPy's rules for its three keys, over crafted and hostile headers.
#include "npy_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using swath::tools::NpyHeaderError;
using swath::tools::parse_npy_header;

// Header text is built here, given straight to parse_npy_header with no file involved, and checked
// either against the descr, shape and order it returns or against the NpyHeaderError it throws.
// The arguments are pasted in as Python source, so a descr must bring its own quotes; that lets a
// row pass a number, a list or a bytes literal instead. The two tables belong together: a limit
// accepted in the first is exceeded by one in the second.
std::string header(const std::string& descr, const std::string& shape,
                   const std::string& order = "False") {
  return "{'descr': " + descr + ", 'fortran_order': " + order + ", 'shape': " + shape + ", }";
}

// "(1, 1, ..., )" with that many dimensions.
std::string ones_shape(int dimensions) {
  std::string shape = "(";
  // Each dimension brings its own comma, so even one gives a tuple, "(1, )", and not a
  // parenthesized integer.
  for (int i = 0; i < dimensions; ++i) shape += "1, ";
  return shape + ")";
}

// `value` inside `depth` parentheses, the outermost left open: "(((2)" for 3.
std::string nested(int depth, const std::string& value) {
  // The caller closes the outermost parenthesis, usually with ",)" to make it the tuple's own:
  // nested(32, "2") + ",)" is a one-element tuple whose 2 sits in 31 more parentheses. depth must
  // be at least 1, as a count of -1 would become a huge size.
  return std::string(depth, '(') + value + std::string(depth - 1, ')');
}

// The expected values are the normalized form: native order becomes '<', one-byte types get '|',
// and only '>' on a wider type stays. Sizes are limited even when a dimension is 0:
// 2305843009213693951 is 2^61-1, and at 4 bytes an item that makes 2^63-4, just within 2^63-1. One
// more gives 2^63 and is refused in the next test.
TEST(NpyHeader, ReadsEverySpellingNumPyAccepts) {
  const struct {
    const char* what;
    std::string text;
    std::string descr;
    std::vector<std::size_t> shape;
    // The default lets rows in C order leave this out.
    bool fortran = false;
  } cases[] = {
      {"canonical", header("'<f4'", "(2, 3)"), "<f4", {2, 3}},
      {"0-d", header("'<f8'", "()"), "<f8", {}},
      {"any key order, double quotes, no trailing comma",
       "{\"shape\": (3,), 'fortran_order': True, 'descr': '|u1'}",
       "|u1",
       {3},
       true},
      {"no byte order, '=' and '|' mean native", header("'f4'", "(1,)"), "<f4", {1}},
      {"'=' order", header("'=i8'", "(1,)"), "<i8", {1}},
      {"'<' on a one-byte type", header("'<b1'", "(1,)"), "|b1", {1}},
      {"'>' on a one-byte type", header("'>i1'", "(1,)"), "|i1", {1}},
      {"big-endian, kept as such", header("'>f4'", "(1,)"), ">f4", {1}},
      {"'|' on a wider type is native", header("'|u2'", "(1,)"), "<u2", {1}},
      {"prefixes, concatenation, escapes", header("u'<' r'f' '\\x34'", "(1,)"), "<f4", {1}},
      {"triple quotes", header("'''<f4'''", "(1,)"), "<f4", {1}},
      {"integer spellings",
       header("'<f4'", "(0x2, 0o3, 0b1, 1_0, +4, 00, -0)"),
       "<f4",
       {2, 3, 1, 10, 4, 0, 0}},
      {"parenthesized dimension", header("'<f4'", "((2),)"), "<f4", {2}},
      {"comments, continuations, padding",
       "{'descr': '<f4', # type\n 'fortran_order': False, \\\n 'shape': (\n5,\n)}  \n\n\f",
       "<f4",
       {5}},
      {"a key given twice keeps the last value, as Python does",
       "{'descr': '<f4', 'fortran_order': False, 'shape': (4,), 'shape': (2,)}",
       "<f4",
       {2}},
      {"64 dimensions, NumPy 2's limit", header("'<f4'", ones_shape(64)), "<f4",
       std::vector<std::size_t>(64, 1)},
      // Each limit exactly; one beyond each is refused below.
      {"a zero-element shape whose other dimensions fit",
       header("'<f4'", "(2305843009213693951, 0)"),
       "<f4",
       {2305843009213693951u, 0}},
      {"a dimension of 2^63-1",
       header("'|u1'", "(9223372036854775807, 0)"),
       "|u1",
       {9223372036854775807u, 0}},
      {"32 nested parentheses", header("'<f4'", nested(32, "2") + ",)"), "<f4", {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing is caught here, so a header refused by mistake fails the test with the parser's own
    // exception.
    const auto h = parse_npy_header(c.text);
    EXPECT_EQ(h.descr, c.descr);
    // Compares every dimension in order, so zeros must be kept: "00" and "-0" both give a 0 in the
    // shape.
    EXPECT_EQ(h.shape, c.shape);
    EXPECT_EQ(h.fortranOrder, c.fortran);
  }
}

// Many rows differ from an accepted header by a single detail. "(2)" is an integer in parentheses
// where "((2),)" is a tuple, and 2^63 is refused as a dimension even beside a 0 that makes the
// array empty. The very long rows check that size alone neither crashes the parser nor fills the
// message.
TEST(NpyHeader, RefusesWhatNumPyRefusesWithOneLine) {
  // Includes the Python quotes, since header() adds none.
  const std::string f4 = "'<f4'";
  const struct {
    const char* what;
    std::string text;
    std::string error;  // a part of the message
  } cases[] = {
      // Hostile lengths: each used to overflow the stack of the old pattern matcher.
      {"40,000-character descr", header("'" + std::string(40000, 'x') + "'", "(4,)"),
       "unsupported dtype 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
      {"unclosed shape then 40,000 spaces",
       "{'descr': '<f4', 'shape': (4," + std::string(40000, ' '),
       "expected a value, found end of header"},
      {"10,000 dimensions", header(f4, ones_shape(10000)),
       "'shape' has 10000 dimensions; at most 64"},
      {"65 dimensions", header(f4, ones_shape(65)), "'shape' has 65 dimensions; at most 64"},
      {"60,000 spaces after 'descr':", header(std::string(60000, ' ') + "3", "(1,)"),
       "'descr' is not a str"},
      {"deep nesting", header(f4, nested(1000, "1")), "nested deeper than 32"},
      {"33 nested parentheses", header(f4, nested(33, "2") + ",)"), "nested deeper than 32"},
      {"a dimension of 2^63", header("'|u1'", "(9223372036854775808, 0)"), "beyond 2^63-1"},
      // Not what NumPy writes or reads.
      {"not a dict", "[('descr', '<f4')]", "not a dict literal"},
      {"trailing text", header(f4, "(1,)") + " x", "unexpected 'x' after the dict"},
      {"key only inside a string value",
       "{'descr': '<f4', 'fortran_order': False, 'x': \"'shape': (1,)\"}", "unexpected key 'x'"},
      {"missing key", "{'descr': '<f4', 'fortran_order': False}", "no 'shape'"},
      {"NUL byte", header(f4, "(1,)") + std::string(1, '\0'), "NUL byte at offset"},
      {"unterminated string", "{'descr': '<f4", "unterminated string"},
      {"bad escape", header("'\\x4'", "(1,)"), "truncated \\x escape"},
      {"bytes descr", header("b'<f4'", "(1,)"), "'descr' is not a str"},
      {"str and bytes joined", header("'<' b'f4'", "(1,)"), "str and bytes"},
      {"fortran_order 0", header(f4, "(1,)", "0"), "'fortran_order' is not True or False"},
      {"shape not a tuple", header(f4, "(2)"), "'shape' is not a tuple of integers"},
      {"shape a list", header(f4, "[2]"), "'shape' is not a tuple of integers"},
      {"shape of a bool", header(f4, "(True,)"), "'shape' is not a tuple of integers"},
      {"expression", header(f4, "(2**3,)"), "expected ',', found '*'"},
      {"float dimension", header(f4, "(2.0,)"), "not an integer"},
      {"leading zero", header(f4, "(012,)"), "leading zeros"},
      {"empty element", header(f4, "(1,,)"), "expected a value, found ','"},
      {"negative dimension", header(f4, "(-1,)"), "negative dimension (-1)"},
      {"dimension beyond 2^63-1", header(f4, "(0, 18446744073709551615)"), "beyond 2^63-1"},
      {"dimension beyond 2^64", header(f4, "(0, 99999999999999999999999)"), "beyond 2^63-1"},
      {"2^63 with a zero dimension", header(f4, "(9223372036854775808, 4, 0)"), "beyond 2^63-1"},
      {"bytes beyond 2^63-1", header(f4, "(2305843009213693952, 0)"), "more than 2^63-1 bytes"},
      {"unknown dtype", header("'<c8'", "(1,)"), "unsupported dtype '<c8'"},
      {"structured dtype", header("[('a', '<f4')]", "(1,)"), "'descr' is not a str"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parse_npy_header(c.text);
      // Reached only when the parser accepts the text, which would otherwise pass silently.
      ADD_FAILURE() << "accepted";
    } catch (const NpyHeaderError& e) {
      const std::string message = e.what();
      // Looks for a part only, so a row need not spell out details such as the offset of the NUL
      // byte.
      EXPECT_NE(message.find(c.error), std::string::npos) << message;
      // Some inputs could carry line breaks or very long text into the message, and it must still
      // be one line.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
      // Bounds the text quoted from the input: the 40,000-character descr has to be cut short, as
      // its row expects with "...".
      EXPECT_LT(message.size(), 200u) << message;
    }
  }
}

}  // namespace
