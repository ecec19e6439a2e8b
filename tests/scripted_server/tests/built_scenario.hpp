#pragma once
// The scenario a test builds, with the builder's refusal failing the test.

#include <expected>
#include <memory>

#include <gtest/gtest.h>

#include "tests/scripted_server/scenario.hpp"

namespace vornhall::scripted::test_support {

/// The scenario `builder` builds; on a refusal the test fails and this is empty.
[[nodiscard]] inline std::shared_ptr<const Scenario> built(ScenarioBuilder builder) {
    std::expected<std::shared_ptr<const Scenario>, ScriptError> made = builder.build();
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
    return made ? *made : nullptr;
}

}  // namespace vornhall::scripted::test_support
