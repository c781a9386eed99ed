// The failure report of the checked buffers: the one failure path of the library.
#include "loop/checked_buffer.h"
#include "loop/failure_text.h"

namespace swath::host {
namespace {

constexpr const char* kIndexOutOfRange = "IndexOutOfRange";

// Follows every restricted-window line, directly after its line break.
constexpr char kWindowSentence[] =
    "A checked buffer may be read and written only at the indices of the range being processed. "
    "Keep inputs and outputs in separate buffers so that elements processed in parallel never "
    "race.";
static_assert(sizeof kWindowSentence - 1 == 185);

// The longest length message ("Index -2147483648 is out of range for length -2147483648.") is
// 57 characters and the longest window line 98, so neither is ever cut.
constexpr int kLengthCapacity = 58;
constexpr int kWindowCapacity = 99;

}  // namespace

void ReportIndexFailure(CheckedBuffer buffer, int32_t i) {
  // length - 1 wraps as a 32-bit value rather than overflowing.
  const auto last =
      static_cast<int32_t>(static_cast<uint32_t>(buffer.length) - static_cast<uint32_t>(1));
  const bool wholeArray = buffer.minIndex == 0 && buffer.maxIndex == last;
  // An index inside its window was refused for the length alone: a window reaching past
  // [0, length - 1], which no host within the contract passes.
  const bool insideWindow = buffer.minIndex <= i && i <= buffer.maxIndex;
  if (i < buffer.length && !wholeArray && !insideWindow) {
    FailureText<kWindowCapacity> line;
    line.append("Index ");
    line.append(i);
    line.append(" is outside the window [");
    line.append(buffer.minIndex);
    line.append("...");
    line.append(buffer.maxIndex);
    line.append("] of the range being processed.\n");
    // The line, then the sentence, then a NUL; copied by hand, the library calls no memcpy.
    char message[kWindowCapacity + sizeof kWindowSentence];
    int at = 0;
    for (int k = 0; k < line.length; ++k) message[at++] = line.chars[k];
    for (const char* s = kWindowSentence; *s != '\0'; ++s) message[at++] = *s;
    message[at] = '\0';
    hostFunctions.abort(kIndexOutOfRange, message);
  } else {
    FailureText<kLengthCapacity> text;
    text.append("Index ");
    text.append(i);
    text.append(" is out of range for length ");
    text.append(buffer.length);
    text.append(".");
    hostFunctions.abort(kIndexOutOfRange, text.text());
  }
  // The abort path does not return.
  __builtin_trap();
}

}  // namespace swath::host
