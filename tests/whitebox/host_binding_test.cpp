// The host-function table from the inside: what each initialization export stores in which
// slot, and the abort wrapper's walk from the failing frame to the host's abort. This
// executable holds the binding objects themselves, so the exports below are its own functions.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/abort_frame.h"
#include "host/host_function_table.h"

// Expands once per kernel row into a declaration of that row's export. The id is pasted into the
// function name and the variadic part swallows the remaining columns, which the second expansion
// further down uses. The macro is undefined after the include so that it can be defined
// differently there.
#define SWATH_KERNEL(id, ...) extern "C" void swath_bind_##id(swath::HostResolver);
#include "swath/kernels.def"
#undef SWATH_KERNEL
extern "C" void swath_initialize(swath::HostResolver);
extern "C" void swath_setup_abort(swath::FrameChainAccessor);

namespace swath::host {
namespace {

// Distinct fake addresses, one per host-function name; never called.
const char* const kNames[] = {
    SWATH_HOST_ABORT,         SWATH_HOST_CLAIM_RANGE,   SWATH_HOST_PATCH_RANGE_WINDOWS,
    SWATH_HOST_HALF_TO_FLOAT, SWATH_HOST_FLOAT_TO_HALF, SWATH_HOST_CHECK_READ,
    SWATH_HOST_CHECK_WRITE};

// Names are compared by content, and the address follows from the position in kNames: the first
// gives 0x1000, the seventh 0x7000. An unknown name gives 0xBAD0, which equals none of these, so a
// slot bound under a wrong name fails the comparison instead of looking empty.
void* fake_address(const char* name) {
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (std::strcmp(name, kNames[i]) == 0) return reinterpret_cast<void*>(0x1000u * (i + 1));
  return reinterpret_cast<void*>(0xBAD0);
}

HostFunction fake_resolver(const char* name) {
  return reinterpret_cast<HostFunction>(fake_address(name));
}

// The host's abort for the abort-path tests: records its arguments and jumps back to the test.
sigjmp_buf g_abortTarget;
int g_abortCalls = 0;
const char* g_abortType = nullptr;
const char* g_abortMessage = nullptr;

#if defined(__aarch64__)
uint64_t g_abortD8ToD15[8];  // the callee-saved d registers the host's abort was entered with
#endif

void recording_abort(const char* type, const char* message) {
#if defined(__aarch64__)
  asm volatile(
      "stp d8, d9, [%0]\n\t"
      "stp d10, d11, [%0, #16]\n\t"
      "stp d12, d13, [%0, #32]\n\t"
      "stp d14, d15, [%0, #48]"
      :
      : "r"(g_abortD8ToD15)
      : "memory");
#endif
  ++g_abortCalls;
  g_abortType = type;
  g_abortMessage = message;
  siglongjmp(g_abortTarget, 1);
}

// Makes the abort slot callable while the other slots keep fake addresses, which must still not be
// called.
HostFunction resolver_with_real_abort(const char* name) {
  if (std::strcmp(name, SWATH_HOST_ABORT) == 0)
    return reinterpret_cast<HostFunction>(&recording_abort);
  return fake_resolver(name);
}

AbortFrame* g_chainHead = nullptr;
// Hands out the address of the head, not its value, so that the wrapper can move the head through
// it.
AbortFrame** test_chain() { return &g_chainHead; }
// Registered first and then replaced in the repeated setup test. It differs from test_chain so
// that a stale accessor shows up.
AbortFrame** other_chain() { return nullptr; }

// Brings function pointers of different types to one type that can be compared and printed with
// %p.
template <class Fn>
void* as_address(Fn fn) {
  return reinterpret_cast<void*>(fn);
}

// The nine slots, by name, as addresses.
struct Slots {
  // Slots is filled by position and all members have one type, so the compiler can't catch a swap.
  // Every initializer list must keep this order, with checkWrite before checkRead, the reverse of
  // kNames.
  void *abort, *keptAbort, *frameChainAccessor, *claimRange, *patchRangeWindows, *halfToFloat,
      *floatToHalf, *checkWrite, *checkRead;
  bool operator==(const Slots&) const = default;
};

Slots slots_of(const HostFunctionTable& t) {
  return {
      as_address(t.abort),       as_address(t.keptAbort),         as_address(t.frameChainAccessor),
      as_address(t.claimRange),  as_address(t.patchRangeWindows), as_address(t.halfToFloat),
      as_address(t.floatToHalf), as_address(t.checkWrite),        as_address(t.checkRead)};
}
Slots slots() { return slots_of(hostFunctions); }
// What each slot holds before it is bound.
const Slots kUnbound = slots_of(kUnboundHostFunctions);

std::string describe(const Slots& s) {
  // Nine 64-bit pointers of up to 18 characters and 51 characters of labels come to 213, so
  // nothing is cut.
  char text[400];
  std::snprintf(text, sizeof text,
                "abort=%p kept=%p chain=%p claim=%p patch=%p h2f=%p f2h=%p cw=%p cr=%p", s.abort,
                s.keptAbort, s.frameChainAccessor, s.claimRange, s.patchRangeWindows, s.halfToFloat,
                s.floatToHalf, s.checkWrite, s.checkRead);
  return text;
}

class HostBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    hostFunctions = kUnboundHostFunctions;  // as loaded
    g_chainHead = nullptr;
    g_abortCalls = 0;
    g_abortType = g_abortMessage = nullptr;
  }
};

TEST_F(HostBinding, InitializeFillsEverySlotButTheAbortPath) {
  swath_initialize(&fake_resolver);
  const Slots expected = {fake_address(SWATH_HOST_ABORT),
                          kUnbound.keptAbort,
                          kUnbound.frameChainAccessor,
                          fake_address(SWATH_HOST_CLAIM_RANGE),
                          fake_address(SWATH_HOST_PATCH_RANGE_WINDOWS),
                          fake_address(SWATH_HOST_HALF_TO_FLOAT),
                          fake_address(SWATH_HOST_FLOAT_TO_HALF),
                          fake_address(SWATH_HOST_CHECK_WRITE),
                          fake_address(SWATH_HOST_CHECK_READ)};
  EXPECT_EQ(slots(), expected) << describe(slots());
}

TEST_F(HostBinding, SetupAbortPutsTheWrapperInFrontOfTheHostsAbort) {
  // Initialization has to come first: setup moves the abort it finds in the table to keptAbort.
  swath_initialize(&fake_resolver);
  swath_setup_abort(&test_chain);
  const Slots s = slots();
  EXPECT_EQ(s.abort, as_address(&AbortWrapper)) << describe(s);
  EXPECT_EQ(s.keptAbort, fake_address(SWATH_HOST_ABORT)) << describe(s);
  EXPECT_EQ(s.frameChainAccessor, as_address(&test_chain)) << describe(s);
  EXPECT_EQ(s.claimRange, fake_address(SWATH_HOST_CLAIM_RANGE));
}

// Each resolver alone fills abort, claim, patch and its own further slot, nothing else; the
// half-to-float kernel's resolver is the case named first.
TEST_F(HostBinding, EachResolverFillsOnlyItsOwnSlots) {
  struct Row {
    const char* name;
    void (*bind)(HostResolver);
    const char* extra;
  };
#define SWATH_EXTRA_none nullptr
#define SWATH_EXTRA_half_to_float SWATH_HOST_HALF_TO_FLOAT
#define SWATH_EXTRA_float_to_half SWATH_HOST_FLOAT_TO_HALF
#define SWATH_EXTRA_check_write SWATH_HOST_CHECK_WRITE
#define SWATH_EXTRA_check_read SWATH_HOST_CHECK_READ
  const Row rows[] = {
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy) \
  {#name, &swath_bind_##id, SWATH_EXTRA_##extra},
#include "swath/kernels.def"
#undef SWATH_KERNEL
  };
  const auto only = [](const char* extra, const char* name, void* unbound) {
    return extra && std::strcmp(extra, name) == 0 ? fake_address(name) : unbound;
  };
  bool sawHalfToFloat = false;
  for (const Row& row : rows) {
    hostFunctions = kUnboundHostFunctions;
    row.bind(&fake_resolver);
    const Slots expected = {fake_address(SWATH_HOST_ABORT),
                            kUnbound.keptAbort,
                            kUnbound.frameChainAccessor,
                            fake_address(SWATH_HOST_CLAIM_RANGE),
                            fake_address(SWATH_HOST_PATCH_RANGE_WINDOWS),
                            only(row.extra, SWATH_HOST_HALF_TO_FLOAT, kUnbound.halfToFloat),
                            only(row.extra, SWATH_HOST_FLOAT_TO_HALF, kUnbound.floatToHalf),
                            only(row.extra, SWATH_HOST_CHECK_WRITE, kUnbound.checkWrite),
                            only(row.extra, SWATH_HOST_CHECK_READ, kUnbound.checkRead)};
    EXPECT_EQ(slots(), expected) << row.name << ": " << describe(slots());
    sawHalfToFloat |= std::strcmp(row.name, "CastHalfToFloatKernel") == 0;
  }
  EXPECT_TRUE(sawHalfToFloat);

  hostFunctions = kUnboundHostFunctions;
  swath_bind_555042b7a513cf04aa2b5b588bbf50d4(&fake_resolver);
  EXPECT_EQ(slots(), (Slots{fake_address(SWATH_HOST_ABORT), kUnbound.keptAbort,
                            kUnbound.frameChainAccessor, fake_address(SWATH_HOST_CLAIM_RANGE),
                            fake_address(SWATH_HOST_PATCH_RANGE_WINDOWS),
                            fake_address(SWATH_HOST_HALF_TO_FLOAT), kUnbound.floatToHalf,
                            kUnbound.checkWrite, kUnbound.checkRead}))
      << describe(slots());
}

// A repeated swath_setup_abort keeps forwarding to the host's abort, never to the wrapper
// itself; the wrapper then reaches the host exactly once, with the very same strings, and
// unlinks only the innermost of two frames.
TEST_F(HostBinding, AbortWrapperUnlinksTheInnerFrameAndForwardsOnce) {
  swath_initialize(&resolver_with_real_abort);
  swath_setup_abort(&other_chain);
  swath_setup_abort(&test_chain);
  ASSERT_EQ(as_address(hostFunctions.keptAbort), as_address(&recording_abort))
      << "the kept abort is " << as_address(hostFunctions.keptAbort);
  ASSERT_EQ(as_address(hostFunctions.abort), as_address(&AbortWrapper));
  ASSERT_EQ(as_address(hostFunctions.frameChainAccessor), as_address(&test_chain));

  AbortFrame outer{};
  outer.previous = nullptr;
  AbortFrame inner{};
  inner.previous = &outer;
  g_chainHead = &inner;
  static const char type[] = "IndexOutOfRange";
  static const char message[] = "index 10 is out of range";
  if (sigsetjmp(g_abortTarget, 0) == 0) {
    hostFunctions.abort(type, message);
    FAIL() << "the abort path returned";
  }
  EXPECT_EQ(g_abortCalls, 1);
  EXPECT_EQ(g_abortType, type);
  EXPECT_EQ(g_abortMessage, message);
  EXPECT_EQ(g_chainHead, &outer);
  EXPECT_EQ(outer.previous, nullptr);
}

#if defined(__aarch64__)
// AAPCS64 makes d8-d15 the caller's: the host's abort is entered with the values the failing
// entry found (its frame's savedVectorState), whatever the library's frames left in them.
TEST_F(HostBinding, AbortWrapperHandsTheHostTheEntrysCalleeSavedRegisters) {
  swath_initialize(&resolver_with_real_abort);
  swath_setup_abort(&test_chain);
  AbortFrame frame{};
  save_vector_state(frame.savedVectorState);  // the current FPCR, kept as it is
  for (int k = 0; k < 8; ++k) frame.savedVectorState.d[k] = 0x4000000000000000u + k * 0x1111u;
  g_chainHead = &frame;
  if (sigsetjmp(g_abortTarget, 0) == 0) {
    hostFunctions.abort("IndexOutOfRange", "index 10 is out of range");
    FAIL() << "the abort path returned";
  }
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(g_abortD8ToD15[k], 0x4000000000000000u + k * 0x1111u) << "d" << 8 + k;
  EXPECT_EQ(g_chainHead, nullptr);
}
#endif

}  // namespace
}  // namespace swath::host
