/*
 * Parses a dict literal by recursive descent, with one cursor, pos_, that all the parsing methods
 * move. dict() reads keys and values through value(), which picks sequence(), strings(), integer()
 * or name() by the next character; sequence() calls value() again for its items. fail() reports
 * the cursor's offset, so methods often move the cursor back to the start of a token before
 * calling it. The cursor is not reset, so a Parser serves for one call of dict().
 * parse_python_dict refuses NUL bytes first, which leaves '\0' free to mark the end of the text.
 */
#include "python_literal.h"

#include <cstdio>

namespace swath::tools {

namespace {

constexpr int kMaxDepth = 32;       // tuples and lists inside tuples and lists
constexpr char kNonAscii = '\x80';  // stands for any character beyond ASCII in a string

bool is_digit_of(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0' < base;
  // Setting bit 0x20 folds upper case into lower case.
  const char lower = static_cast<char>(c | 0x20);
  return base == 16 && lower >= 'a' && lower <= 'f';
}

// Valid only for characters is_digit_of has accepted; 'B' gives 'b' - 'a' + 10 = 11.
int digit_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "", "r", "u", "b", "br", "rb", in lower case.
bool is_string_prefix(std::string_view lower) {
  return lower.empty() || lower == "r" || lower == "u" || lower == "b" || lower == "br" ||
         lower == "rb";
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  PyDict dict() {
    skip_space();
    if (!accept('{')) fail("the header is not a dict literal");
    PyDict entries;
    while (!accept('}')) {
      // The failed accept has already skipped any space, so this is the key's first character, and
      // the error below points there rather than past the key.
      const std::size_t keyAt = pos_;
      PyValue key = value(0);
      if (key.kind != PyValue::Kind::string) {
        pos_ = keyAt;
        fail("a header key is not a string");
      }
      expect(':');
      // Repeated keys are all kept, in order; the caller settles which one counts.
      entries.emplace_back(std::move(key.text), value(0));
      if (accept('}')) break;
      expect(',');
    }
    skip_space();
    if (pos_ != text_.size()) fail("unexpected " + found() + " after the dict");
    return entries;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw PyLiteralError(what + " (at offset " + std::to_string(pos_) + ")");
  }

  // What stands at the cursor, for messages.
  std::string found() const {
    if (pos_ >= text_.size()) return "end of header";
    // Unsigned, since a negative char would be widened and print as more than two hex digits.
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c >= 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    return std::string("byte ") + hex;
  }

  // Past the end this gives '\0', which matches none of the characters looked for, so lookahead is
  // possible near the end of the text.
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  // Whitespace, comments and backslash-newline line continuations.
  void skip_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
      } else if (c == '\\' && (peek(1) == '\n' || peek(1) == '\r')) {
        // For a backslash before "\r\n" this passes the '\r', and the next round takes the '\n' as
        // ordinary whitespace.
        pos_ += 2;
      } else {
        return;
      }
    }
  }

  // Skips space even when it returns false, but consumes c only on a match.
  bool accept(char c) {
    skip_space();
    if (peek() != c || pos_ >= text_.size()) return false;
    ++pos_;
    return true;
  }

  void expect(char c) {
    if (!accept(c)) fail(std::string("expected '") + c + "', found " + found());
  }

  PyValue value(int depth) {
    skip_space();
    const char c = peek();
    if (pos_ >= text_.size()) fail("expected a value, found end of header");
    if (c == '(' || c == '[') {
      // value() and sequence() call each other, so this limit bounds the stack that nested
      // brackets can use. Depth starts at 0, so 32 brackets may be open at once and the 33rd
      // fails.
      if (depth == kMaxDepth) fail("values nested deeper than " + std::to_string(kMaxDepth));
      ++pos_;
      return sequence(c == '(' ? ')' : ']', depth + 1);
    }
    if (c == '\'' || c == '"') return strings();
    if (c == '-' || c == '+') {
      ++pos_;
      skip_space();
      if (!is_digit_of(peek(), 10)) fail("expected a number after the sign, found " + found());
      PyValue number = integer();
      // "-0" is not marked negative, so as a dimension it passes as 0.
      number.negative = c == '-' && (number.magnitude != 0 || number.huge);
      return number;
    }
    if (is_digit_of(c, 10)) return integer();
    if (is_name_char(c)) return name();
    fail("expected a value, found " + found());
  }

  // "(" or "[" already read. A parenthesized value without a comma is that value itself.
  PyValue sequence(char close, int depth) {
    PyValue result;
    result.kind = close == ')' ? PyValue::Kind::tuple : PyValue::Kind::list;
    if (accept(close)) return result;
    result.items.push_back(value(depth));
    // "(3)" returns here as the integer 3. "(3,)" goes on to the loop, where the comma followed by
    // the closing bracket leaves a tuple of one item.
    if (close == ')' && accept(')')) return std::move(result.items.front());
    while (!accept(close)) {
      expect(',');
      // One trailing comma is allowed; a second one reaches value() and fails there.
      if (accept(close)) break;
      result.items.push_back(value(depth));
    }
    return result;
  }

  // True, False, None, or the prefix of a string literal.
  PyValue name() {
    const std::size_t start = pos_;
    while (is_name_char(peek()) && pos_ < text_.size()) ++pos_;
    const std::string_view word = text_.substr(start, pos_ - start);
    std::string lower(word);
    for (char& ch : lower) ch = static_cast<char>(ch | 0x20);
    // For a literal such as b'x' the cursor goes back, so that strings() reads the prefix itself.
    if ((peek() == '\'' || peek() == '"') && is_string_prefix(lower)) {
      pos_ = start;
      return strings();
    }
    PyValue result;
    // Compared with the word as written, not in lower case, so "true" is refused. None sets
    // nothing, and the result keeps the kind a PyValue starts with.
    if (word == "True" || word == "False") {
      result.kind = PyValue::Kind::boolean;
      result.truth = word == "True";
    } else if (word != "None") {
      pos_ = start;
      fail("unexpected name '" + std::string(word.substr(0, 40)) + "'");
    }
    return result;
  }

  // One or more adjacent string literals, concatenated.
  PyValue strings() {
    PyValue result;
    bool first = true;
    for (;;) {
      skip_space();
      const std::size_t start = pos_;
      std::string prefix;
      // A valid prefix has at most two letters, so three are enough to tell that a word is not
      // one.
      while (is_name_char(peek()) && pos_ < text_.size() && prefix.size() < 3)
        prefix += static_cast<char>(text_[pos_++] | 0x20);
      if ((peek() != '\'' && peek() != '"') || !is_string_prefix(prefix)) {
        // Whatever was read is not a literal, so it is given back for the caller to handle.
        pos_ = start;
        if (first) fail("expected a string, found " + found());
        return result;
      }
      const bool raw = prefix.find('r') != std::string::npos;
      const bool bytes = prefix.find('b') != std::string::npos;
      const PyValue::Kind kind = bytes ? PyValue::Kind::bytes : PyValue::Kind::string;
      if (!first && kind != result.kind) fail("str and bytes literals are concatenated");
      result.kind = kind;
      first = false;
      string_body(result.text, raw, bytes);
    }
  }

  // From the opening quote to past the closing one.
  void string_body(std::string& out, bool raw, bool bytes) {
    const std::size_t start = pos_;
    const char quote = peek();
    // An empty string '' has no third quote, so it opens as a single-quoted one and closes at the
    // next character.
    const bool triple = peek(1) == quote && peek(2) == quote;
    pos_ += triple ? 3 : 1;
    for (;;) {
      if (pos_ >= text_.size()) {
        // Back to the opening quote, so the offset shows which string was left open.
        pos_ = start;
        fail("unterminated string");
      }
      const char c = text_[pos_];
      if (c == quote && (!triple || (peek(1) == quote && peek(2) == quote))) {
        pos_ += triple ? 3 : 1;
        return;
      }
      if ((c == '\n' || c == '\r') && !triple) {
        pos_ = start;
        fail("unterminated string");
      }
      if (c == '\\') {
        escape(out, raw, bytes);
        continue;
      }
      // Works byte by byte, so a two-byte UTF-8 character leaves two marks.
      out += static_cast<unsigned char>(c) < 0x80 ? c : kNonAscii;
      ++pos_;
    }
  }

  // Reads n hex digits after the cursor (the escape letter is already read).
  uint32_t hex_digits(int n, const char* escapeName) {
    uint32_t code = 0;
    for (int i = 0; i < n; ++i, ++pos_) {
      if (!is_digit_of(peek(), 16) || pos_ >= text_.size())
        fail(std::string("truncated ") + escapeName + " escape");
      // Eight digits, the most asked for, just fill 32 bits, so this cannot overflow. "41" gives 4
      // * 16 + 1 = 65.
      code = code * 16 + static_cast<uint32_t>(digit_value(peek()));
    }
    return code;
  }

  // At a backslash inside a string.
  void escape(std::string& out, bool raw, bool bytes) {
    ++pos_;
    if (pos_ >= text_.size()) return;  // the caller reports the unterminated string
    const char c = text_[pos_];
    // A raw string keeps the backslash, and a quote after it is taken along so that it does not
    // end the string: r'\'' holds a backslash and a quote. Other characters are left for
    // string_body.
    if (raw) {
      out += '\\';
      if (c == '\n' || c == '\r' || c == '\\' || c == '\'' || c == '"') {
        out += c;
        ++pos_;
      }
      return;
    }
    auto put = [&](uint32_t code) { out += code < 0x80 ? static_cast<char>(code) : kNonAscii; };
    ++pos_;
    switch (c) {
      case '\n':
        return;
      case '\r':
        if (peek() == '\n') ++pos_;
        return;
      case '\\':
      case '\'':
      case '"':
        return put(static_cast<unsigned char>(c));
      case 'a':
        return put(7);
      case 'b':
        return put(8);
      case 'f':
        return put(12);
      case 'n':
        return put(10);
      case 'r':
        return put(13);
      case 't':
        return put(9);
      case 'v':
        return put(11);
      case 'x':
        return put(hex_digits(2, "\\x"));
      default:
        break;
    }
    if (c >= '0' && c <= '7') {
      // Up to three octal digits, the first already read: \101 goes 1, 8, 65, which is 'A'. Codes
      // from 128 to 511 become kNonAscii in put.
      uint32_t code = static_cast<uint32_t>(c - '0');
      for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7' && pos_ < text_.size(); ++i)
        code = code * 8 + static_cast<uint32_t>(text_[pos_++] - '0');
      return put(code);
    }
    // In a bytes literal u, U and N are not escapes, so they fall through to the unknown case
    // below.
    if (!bytes && c == 'u') return put(hex_digits(4, "\\u"));
    if (!bytes && c == 'U') return put(hex_digits(8, "\\U"));
    if (!bytes && c == 'N') {
      if (peek() != '{') fail("malformed \\N escape");
      while (pos_ < text_.size() && text_[pos_] != '}' && text_[pos_] != '\'' && text_[pos_] != '"')
        ++pos_;
      if (peek() != '}') fail("malformed \\N escape");
      ++pos_;
      // The name is not looked up; 0x80 makes put store kNonAscii.
      return put(0x80);
    }
    // Python keeps an unknown escape as written.
    out += '\\';
    // Steps back onto c so that string_body reads it as an ordinary character.
    --pos_;
  }

  // Decimal, 0x, 0o or 0b digits, with single underscores between digits.
  PyValue integer() {
    PyValue result;
    result.kind = PyValue::Kind::integer;
    int base = 10;
    const char prefix = static_cast<char>(peek(1) | 0x20);
    if (peek() == '0' && (prefix == 'x' || prefix == 'o' || prefix == 'b')) {
      base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : 2;
      pos_ += 2;
      // Python allows one underscore right after the base prefix, as in 0x_ff.
      if (peek() == '_') ++pos_;
    }
    const bool leadingZero = base == 10 && peek() == '0';
    bool any = false;
    for (;;) {
      if (!is_digit_of(peek(), base) || pos_ >= text_.size()) {
        fail("malformed integer");
      }
      const auto digit = static_cast<uint64_t>(digit_value(text_[pos_++]));
      any = any || digit != 0;
      // Tests whether the next step would pass 2^64-1 without computing it. At the last digit of
      // 18446744073709551616, the magnitude 1844674407370955161 exceeds the limit
      // 1844674407370955160, so huge is set. Later digits are still consumed, but magnitude stays
      // as it was.
      if (result.huge || result.magnitude > (UINT64_MAX - digit) / static_cast<uint64_t>(base)) {
        result.huge = true;
      } else {
        result.magnitude = result.magnitude * static_cast<uint64_t>(base) + digit;
      }
      // An underscore is taken only when a digit follows; "1_" and "1__0" stop at it and are
      // refused below as not an integer.
      if (peek() == '_' && is_digit_of(peek(1), base)) {
        ++pos_;
      } else if (!is_digit_of(peek(), base) || pos_ >= text_.size()) {
        break;
      }
    }
    // As in Python, "0" and "00" are valid but "007" is not.
    if (leadingZero && any) fail("leading zeros in a decimal integer");
    // Catches what runs straight on from the digits, such as "3L", "1e3" or "1.5".
    if (is_name_char(peek()) || peek() == '.') fail("not an integer: unexpected " + found());
    return result;
  }

  // Only a view: the text must outlive the parse, but the results hold their own copies of
  // strings.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

PyDict parse_python_dict(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    throw PyLiteralError("NUL byte at offset " + std::to_string(text.find('\0')));
  }
  return Parser(text).dict();
}

}  // namespace swath::tools
