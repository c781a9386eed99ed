// The copies `swath bench` and the benchmarks measure kernels against: whichever way a copy
// writes (through the cache, with non-temporal stores, by memcpy), it writes its whole output,
// wherever its ranges begin and end and however its outputs are aligned.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_copy.h"
#include "swath/engine.h"

namespace swath::yardsticks {
namespace {

// What the outputs hold before a copy; no input byte (all below 0x40) nor any xor of two is it.
constexpr std::byte kUnwritten{0x5a};

// Arrays of a copy of `length` elements, each starting `shift` bytes past a 64-byte boundary:
// the inputs hold a byte pattern, the outputs kUnwritten.
struct CopyArrays {
  std::vector<std::byte> in, out;
  std::size_t inAt = 0, outAt = 0;
  CopyArrays(int64_t length, std::size_t shift)
      : in(static_cast<std::size_t>(length) * 8 + 128),
        out(static_cast<std::size_t>(length) * 8 + 128, kUnwritten) {
    for (std::size_t i = 0; i < in.size(); ++i)
      in[i] = static_cast<std::byte>((i * 37 + i / 251) % 64);
    const auto past = [&](const std::vector<std::byte>& v) {
      return (64 - reinterpret_cast<uintptr_t>(v.data()) % 64) % 64 + shift;
    };
    inAt = past(in);
    outAt = past(out);
  }
};

// Runs `entry` over `a` in ranges of `rangeSize` on two workers.
void run_copy(KernelEntry entry, CopyShape shape, int64_t length, int32_t rangeSize,
              CopyArrays& a) {
  const auto n = static_cast<std::size_t>(length);
  std::byte* in = a.in.data() + a.inAt;
  std::byte* out = a.out.data() + a.outAt;
  ByteCopyJob job{{in, in + n * static_cast<std::size_t>(shape.in0)},
                  {out, out + n * static_cast<std::size_t>(shape.out0)}};
  Engine engine(EngineOptions{.threads = 2});
  ASSERT_TRUE(
      engine.run_entry(entry, &job, sizeof job, length, {.threads = 2, .rangeSize = rangeSize})
          .ok());
}

struct Layout {
  std::size_t shift;
  int64_t length;
  int32_t rangeSize;
};
constexpr Layout kLayouts[] = {{0, 1000, 1000}, {4, 5003, 777}, {36, 4096, 1000}, {1, 300, 64}};

// memcpy copies exactly.
TEST(YardstickCopies, MemcpyCopiesFourByteElements) {
  const KernelEntry entry = byte_copy_entry({4, 0, 4, 0}, CopyStores::memcpy);
  ASSERT_NE(entry, nullptr);
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(::testing::Message() << "shift " << l.shift << " length " << l.length);
    CopyArrays a(l.length, l.shift);
    run_copy(entry, {4, 0, 4, 0}, l.length, l.rangeSize, a);
    const auto bytes = static_cast<std::size_t>(l.length) * 4;
    for (std::size_t i = 0; i < bytes; ++i)
      ASSERT_EQ(a.out[a.outAt + i], a.in[a.inAt + i]) << "byte " << i;
    EXPECT_EQ(a.out[a.outAt + bytes], kUnwritten) << "past the end";
  }
}

// The byte copies move bytes in a pattern of their own (the loaded vectors stored again or
// folded together, the last partial vector byte by byte), never the byte kUnwritten: whichever
// way they write, they write every byte of each output and nothing past it.
TEST(YardstickCopies, EveryWayWritesEveryOutputByteAndNothingPast) {
  for (const CopyShape& shape : kCopyShapes) {
    for (CopyStores stores : {CopyStores::cached, CopyStores::streamed}) {
      const KernelEntry entry = byte_copy_entry(shape, stores);
      if (shape == CopyShape{4, 0, 4, 0} && stores == CopyStores::cached) {
        EXPECT_EQ(entry, nullptr) << "the float copy is that one";
        continue;
      }
      SCOPED_TRACE(::testing::Message() << shape.in0 << "+" << shape.in1 << " -> " << shape.out0
                                        << "+" << shape.out1 << " " << copy_stores_name(stores));
      ASSERT_NE(entry, nullptr);
      for (const Layout& l : kLayouts) {
        SCOPED_TRACE(::testing::Message() << "shift " << l.shift << " length " << l.length);
        CopyArrays a(l.length, l.shift);
        run_copy(entry, shape, l.length, l.rangeSize, a);
        const auto n = static_cast<std::size_t>(l.length);
        const std::byte* out0 = a.out.data() + a.outAt;
        const std::size_t written = n * static_cast<std::size_t>(shape.out0 + shape.out1);
        for (std::size_t i = 0; i < written; ++i)
          ASSERT_NE(out0[i], kUnwritten) << "byte " << i << " of " << written;
        EXPECT_EQ(out0[written], kUnwritten) << "past the end";
      }
    }
    if (shape != CopyShape{4, 0, 4, 0}) {
      EXPECT_EQ(byte_copy_entry(shape, CopyStores::memcpy), nullptr);
    }
  }
}

}  // namespace
}  // namespace swath::yardsticks
