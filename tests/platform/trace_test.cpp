/*
 * Checks that TraceNumber writes plain decimals, also at 0.00005 and 1000000, where printf's %g
 * would switch to 5e-05 and 1e+06.
 */
#include "platform/trace.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(EventTrace, NumbersHaveNoTrailingZerosAndNoExponent) {
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.5"},   {0.125, "0.125"}, {2, "2"},           {2500, "2500"},       {0.02, "0.02"},
      {1.15, "1.15"}, {0, "0"},         {100000, "100000"}, {0.0001, "0.0001"}, {0.00005, "0.00005"},
      {1e6, "1000000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(TraceNumber(value), text) << "With value " << value;
}

}  // namespace
}  // namespace zeb
