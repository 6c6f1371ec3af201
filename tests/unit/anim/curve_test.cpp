/*
 * Samples Curve and Gradient at chosen times and compares the results with values worked out by
 * hand. A table runs one shared set of keys through both interpolation modes, including times
 * outside the keys and a jump made of two keys at the same time. Separate tests cover missing
 * keys, keys given out of order, and gradients whose colour and alpha keys lie at different times.
 */
#include <gtest/gtest.h>

#include "engine/anim/Curve.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

struct CurveCase {
  Interpolation interpolation;
  float time;
  float expected;
};

// Gives a failing row a readable label instead of the struct's raw bytes.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << (c.interpolation == Interpolation::Step ? "step" : "linear") << " at " << c.time; }

class CurveSampling : public ::testing::TestWithParam<CurveCase> {};

// Keys 0 -> 10 over the first second, a jump at 2 (5 then 20), flat after.
Curve MakeCurve(Interpolation i) { return Curve({{0, 0}, {1, 10}, {2, 5}, {2, 20}, {3, 20}}, i); }

TEST_P(CurveSampling, ValueAtTime) {
  const CurveCase& c = GetParam();
  EXPECT_NEAR(MakeCurve(c.interpolation).Evaluate(c.time), c.expected, 1e-5f) << "t=" << c.time;
}

INSTANTIATE_TEST_SUITE_P(Table, CurveSampling,
                         ::testing::Values(CurveCase{Interpolation::Linear, -1, 0},   // before the first key
                                           CurveCase{Interpolation::Linear, 0, 0},
                                           CurveCase{Interpolation::Linear, 0.25f, 2.5f},
                                           CurveCase{Interpolation::Linear, 1, 10},
                                           CurveCase{Interpolation::Linear, 1.5f, 7.5f},
                                           CurveCase{Interpolation::Linear, 1.999f, 5.005f},
                                           CurveCase{Interpolation::Linear, 2, 20},  // the jump lands at once
                                           CurveCase{Interpolation::Linear, 9, 20},  // after the last key
                                           CurveCase{Interpolation::Step, 0.25f, 0},
                                           CurveCase{Interpolation::Step, 0.999f, 0},
                                           CurveCase{Interpolation::Step, 1, 10},
                                           CurveCase{Interpolation::Step, 1.5f, 10},
                                           CurveCase{Interpolation::Step, 2, 20},
                                           CurveCase{Interpolation::Step, -3, 0}),
                         CaseNames::By([](const CurveCase& c) {
                           // The mode is part of the name because times such as 0.25 and 2 occur
                           // in both modes, and GoogleTest needs distinct names.
                           return std::string(c.interpolation == Interpolation::Step ? "step" : "linear") + "_at_" +
                                  CaseNames::Number(c.time);
                         }));

// AddKey and the constructor must each sort: both are given the key at 1 before the key at 0, and
// halfway between must still read 5.
TEST(Curve, EmptyIsZeroAndKeysAreKeptInTimeOrder) {
  EXPECT_EQ(Curve().Evaluate(0.5f), 0);
  Curve c;
  c.AddKey(1, 10);
  c.AddKey(0, 0);
  EXPECT_NEAR(c.Evaluate(0.5f), 5, 1e-5f);
  Curve unsorted({{1, 10}, {0, 0}});
  EXPECT_NEAR(unsorted.Evaluate(0.5f), 5, 1e-5f);
}

TEST(Gradient, ColourAndAlphaBlendIndependently) {
  // The exhaust's fade: constant colour, alpha 0 -> 0.8 at 12% -> 0.
  Gradient g({{0, Color(1, 0, 0)}, {1, Color(0, 0, 1)}}, {{0, 0}, {0.12f, 0.8f}, {1, 0}});
  // Colour blends over the whole range, while alpha is already on its falling part from 0.12 to 1.
  const Color mid = g.Evaluate(0.5f);
  EXPECT_NEAR(mid.r, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.b, 0.5f, 1e-5f);
  // The time lies 0.38 into a stretch of 0.88, so alpha is 0.8 × (1 - 0.38 / 0.88), about 0.455.
  EXPECT_NEAR(mid.a, 0.8f * (1 - (0.5f - 0.12f) / 0.88f), 1e-5f);
  EXPECT_NEAR(g.Evaluate(0.12f).a, 0.8f, 1e-5f);
  EXPECT_NEAR(g.Evaluate(0.06f).a, 0.4f, 1e-5f);
  // Past the last key the final colour holds.
  EXPECT_EQ(g.Evaluate(2).b, 1);
}

// The two key lists fall back separately: without colour keys the colour is white, while the given
// alpha keys still blend to 0.5.
TEST(Gradient, NoKeysIsOpaqueWhite) {
  EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
  Gradient onlyAlpha({}, {{0, 1}, {1, 0}});
  EXPECT_EQ(onlyAlpha.Evaluate(0.5f), Color(1, 1, 1, 0.5f));
}

}  // namespace
