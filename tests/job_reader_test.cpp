#include "job_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(EnergyConversion, RoundsOnceFromExtendedPrecision) {
  struct Case {
    double energy, eref, efac;
    double expected;
  };
  const Case cases[] = {
      {-100.0, -100.0, 627.51, 0.0},
      {-99.9, -100.0, 627.51, 62.75099999999643},
      {-100.1, -100.0, 627.51, -62.75099999999643},
      // Rounded to a double after the subtraction, this product would end in ...489.
      {75.273392910702455, -100.0, 627.51, 109985.8067853949},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertedEnergy(c.energy, c.eref, c.efac), c.expected) << c.energy;
  }
}

}  // namespace
