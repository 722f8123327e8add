/*
 * Checks ByteView's bounded reads over a nine-byte array. Multi-byte values read little-endian, so
 * bytes 02 01 at offset 0 give 0x0201. A read or sub-view that would pass the end tests false
 * instead of reading past it, and a sub-view is held to its own end, not its parent's.
 */
#include "base/ByteView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kw {
namespace {

const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST(ByteView, ReadsLittleEndianValuesInsideTheView) {
  const ByteView view(kBytes, sizeof kBytes);
  EXPECT_EQ(view.u8at(8), 0x09);
  EXPECT_EQ(view.u16at(0), 0x0201);
  EXPECT_EQ(view.u32at(5), 0x09080706u);
  EXPECT_EQ(view.u64at(1), 0x0908070605040302ull);
}

TEST(ByteView, RefusesReadsThatLeaveTheView) {
  const ByteView view(kBytes, sizeof kBytes);
  EXPECT_FALSE(view.u8at(9));
  EXPECT_FALSE(view.u16at(8));
  EXPECT_FALSE(view.u64at(2));
  // With max()-1 as the offset, adding the four bytes of the read wraps around zero, and the read
  // must still be refused.
  EXPECT_FALSE(view.u32at(std::numeric_limits<size_t>::max() - 1));
  EXPECT_FALSE(view.sub(4, 6));
  EXPECT_FALSE(view.sub(std::numeric_limits<size_t>::max(), 2));
  EXPECT_FALSE(ByteView().u8at(0));
}

TEST(ByteView, SubViewsAreBoundedByTheirOwnEnd) {
  const ByteView view(kBytes, sizeof kBytes);
  const auto part = view.sub(2, 3);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->u16at(1), 0x0504);
  EXPECT_FALSE(part->u16at(2));
  EXPECT_EQ(view.from(7).size(), 2u);
  EXPECT_TRUE(view.from(10).empty());
}

}  // namespace
}  // namespace kw
