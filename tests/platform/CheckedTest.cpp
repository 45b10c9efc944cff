/*
 * Tests the checked helpers. Nested fixed arrays throw ERangeError outside their bounds, integer
 * arithmetic throws EIntOverflow, and narrowing conversions throw ERangeError. A seeded random
 * source replays its draws.
 */
#include "core/Checked.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/Random.h"

TEST(Checked, ArrayRefusesIndexesOutsideItsBounds) {
    // Two rows of three: the valid indexes are 0..1 and 0..2, so each throwing access below steps
    // just past one bound.
    CheckedArray<CheckedArray<int, 3>, 2> table;
    table[1][2] = 5;
    EXPECT_EQ(table[1][2], 5);
    EXPECT_THROW(table[2][0], ERangeError);
    EXPECT_THROW(table[0][-1], ERangeError);
    EXPECT_THROW(table[0][3], ERangeError);
}

TEST(Checked, IntegerHelpersRaiseOnOverflow) {
    EXPECT_EQ(CheckedMul(-255, 256), -65280);
    // 65536 * 32768 is 2^31, one more than INT_MAX.
    EXPECT_THROW(CheckedMul(65536, 32768), EIntOverflow);
    EXPECT_THROW(CheckedAdd(INT_MAX, 1), EIntOverflow);
    EXPECT_THROW(CheckedSub(INT_MIN, 1), EIntOverflow);
    EXPECT_THROW(CheckedByte(256), ERangeError);
    EXPECT_THROW(CheckedByte(-1), ERangeError);
}

TEST(Random, DrawsStayInRangeAndReplayAfterAFixedSeed) {
    // After the fixed seed, each Randomize restarts the same sequence, so the second pass of 20
    // draws must match the first.
    SeedRandomForTests(42);
    Randomize();
    std::int32_t first[20];
    for (auto& v : first) {
        v = Random(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
    }
    Randomize();
    for (auto v : first) EXPECT_EQ(Random(7), v);
    EXPECT_EQ(Random(0), 0);
    for (int i = 0; i < 1000; ++i) {
        const double r = Random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(Checked, RoundGoesToTheEvenNeighbourAndTruncTowardZero) {
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    EXPECT_EQ(CheckedRound(2.5L), 2);
    EXPECT_EQ(CheckedRound(3.5L), 4);
    EXPECT_EQ(CheckedRound(-2.5L), -2);
    EXPECT_EQ(CheckedRound(2.4999L), 2);
    // 2147483648 is INT_MAX + 1.
    EXPECT_THROW(CheckedRound(2147483648.0L), ERangeError);
    EXPECT_THROW(CheckedRound(NAN), ERangeError);
    EXPECT_EQ(CheckedTrunc(-2.9L), -2);
    EXPECT_EQ(CheckedTrunc(2.9L), 2);
    EXPECT_THROW(CheckedTrunc(0x1p63L), ERangeError);
    EXPECT_EQ(CheckedInt32(-5), -5);
    EXPECT_THROW(CheckedInt32(std::int64_t{INT_MAX} + 1), ERangeError);
}
