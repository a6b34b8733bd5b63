/*
 * Pins how core::HexValue reads hex digits: none give 0, four can exceed a byte.
 */
#include "core/byte_text.h"

#include <gtest/gtest.h>

TEST(HexValueTest, Values) {
  EXPECT_EQ(core::HexValue("3F"), 63);
  EXPECT_EQ(core::HexValue("FF"), 255);
  EXPECT_EQ(core::HexValue("0100"), 256);
  EXPECT_EQ(core::HexValue(""), 0);
  EXPECT_EQ(core::HexValue("0A"), 10);
}
