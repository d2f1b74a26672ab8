// The blend tables exist before any surface test runs, as the application initializer
// arranges at start-up.
#include <gtest/gtest.h>

#include "sdk/base/math/BlendTables.h"

namespace {

class BlendTablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { VostGameSDK4th::Base::Graphics::Graphics2D::BuildBlendTables(); }
};

[[maybe_unused]] ::testing::Environment* const kBlendTables =
    ::testing::AddGlobalTestEnvironment(new BlendTablesEnvironment);

}  // namespace
