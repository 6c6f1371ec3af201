#include <gtest/gtest.h>

#include "game/economy/BigDouble.h"

// Wallets add many small whole amounts; a sum must land exactly on the whole number, or a price
// equal to the balance would look unaffordable.
TEST(WholeSums, RepeatedWholeAddsStayExact) {
  BigDouble coins(300);
  for (int i = 0; i < 5; ++i) coins += BigDouble(20);
  EXPECT_EQ(coins, BigDouble(400));
  EXPECT_EQ(BigDouble(4) + BigDouble(13), BigDouble(17));
  BigDouble sum;
  for (int i = 0; i < 1000; ++i) sum += BigDouble(7);
  EXPECT_EQ(sum, BigDouble(7000));
  EXPECT_TRUE(BigDouble(1534) - BigDouble(1234) >= BigDouble(300));
  EXPECT_EQ(BigDouble(1534) - BigDouble(1234), BigDouble(300));
}
