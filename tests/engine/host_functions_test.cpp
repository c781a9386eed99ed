// The engine's host functions: its resolver answers every name the library asks for and no
// other, and each thread has a frame-chain slot of its own.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "support/fake_entries.h"
#include "swath/engine.h"

namespace swath::test {
namespace {

TEST(HostFunctions, AnswersEveryNameTheLibraryAsksFor) {
  const char* names[] = {
      SWATH_HOST_ABORT,         SWATH_HOST_CLAIM_RANGE,   SWATH_HOST_PATCH_RANGE_WINDOWS,
      SWATH_HOST_HALF_TO_FLOAT, SWATH_HOST_FLOAT_TO_HALF, SWATH_HOST_CHECK_READ,
      SWATH_HOST_CHECK_WRITE};
  std::set<swath::HostFunction> addresses;
  for (const char* name : names) {
    EXPECT_NE(swath::host_function(name), nullptr) << name;
    addresses.insert(swath::host_function(name));
  }
  EXPECT_EQ(addresses.size(), 7u);
  EXPECT_EQ(swath::host_function("host.unknown"), nullptr);
  EXPECT_EQ(swath::host_function("host.abort "), nullptr);
  EXPECT_EQ(swath::host_function(nullptr), nullptr);

  // The library passes the half widened to 32 bits.
  EXPECT_EQ(host<swath::HalfToFloatFn>(SWATH_HOST_HALF_TO_FLOAT)(0x3c00u), 1.0f);
  EXPECT_EQ(host<swath::HalfToFloatFn>(SWATH_HOST_HALF_TO_FLOAT)(0xc000u), -2.0f);
  EXPECT_EQ(host<swath::FloatToHalfFn>(SWATH_HOST_FLOAT_TO_HALF)(65504.0f), 0x7bffu);
}

TEST(HostFunctions, FrameChainSlotIsOnePerThread) {
  swath::AbortFrame** mine = swath::frame_chain_slot();
  EXPECT_EQ(mine, swath::frame_chain_slot());
  EXPECT_EQ(*mine, nullptr);
  swath::AbortFrame** other = nullptr;
  std::thread([&] { other = swath::frame_chain_slot(); }).join();
  EXPECT_NE(mine, other);
}

}  // namespace
}  // namespace swath::test
