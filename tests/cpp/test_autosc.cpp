#include <gtest/gtest.h>

#include <cmath>

#include "include/quorvex.h"
#include "runtime/ops.h"

TEST(Autosc, ScalesColumnsAndReturnsMeansAndDeviations) {
    mwArray mx, stdx;
    mwArray ax = autosc(&mx, &stdx, mwArray::matrix({{5, 1}, {5, 3}}));
    ASSERT_EQ(ax.rows(), 2u);
    ASSERT_EQ(ax.cols(), 2u);
    EXPECT_TRUE(std::isnan(ax.get(0, 0)));
    EXPECT_NEAR(ax.get(0, 1), -1 / std::sqrt(2.0), 1e-15);
    EXPECT_EQ(mx.get(0), 5);
    EXPECT_EQ(mx.get(1), 2);
    EXPECT_EQ(stdx.get(0), 0);
    EXPECT_NEAR(stdx.get(1), std::sqrt(2.0), 1e-15);
}
