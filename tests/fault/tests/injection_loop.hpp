#pragma once
// Test support: running a path once per call it makes, with that call failing.

#include <cstdint>
#include <exception>
#include <string>

#include <gtest/gtest.h>

#include "tests/fault/fault_injection.hpp"

namespace vornhall::test::fault {

/// One run of a path with its Nth counted call failed.
struct Injected {
    /// The call made to fail (1 is the first).
    std::uint64_t n = 0;
    /// False when the path made fewer than `n` calls: it ran unharmed, and the loop ends.
    bool has_failed = false;
    /// The kind of the failed call (when `has_failed`).
    Call call = Call::Open;
    /// What the run let escape, if anything ("" when nothing).
    std::string escaped;

    /// "call {n} ({kind})", for failure messages.
    [[nodiscard]] std::string describe() const {
        return "call " + std::to_string(n) + " (" + std::string(call_name(call)) + ")";
    }
};

/// Runs `run()` with the Nth call of `calls` failing, for N = 1, 2, ... until a run makes
/// fewer than N such calls; `check(injected)` follows each run, outside the region. An
/// exception out of `run` fails the test. `base` gives the rest of each run's plan (its
/// threads). Returns the number of calls of the unharmed run.
template <class Run, class Check>
std::uint64_t fail_each_call(CallMask calls, Run run, Check check, FaultPlan base = {},
                             std::uint64_t max_runs = 50'000) {
    for (std::uint64_t n = 1; n <= max_runs; ++n) {
        Injected injected{n, false, Call::Open, {}};
        {
            FaultPlan plan = base;
            plan.calls = calls;
            plan.fail_at = n;
            FaultRegion region(plan);
            try {
                run();
            } catch (const std::exception& thrown) {
                injected.escaped = thrown.what();
            } catch (...) {
                injected.escaped = "an exception";
            }
            injected.has_failed = region.has_failed();
            injected.call = region.failed_call();
        }
        EXPECT_EQ(injected.escaped, "") << injected.describe() << " let an exception escape";
        check(injected);
        if (!injected.has_failed) {
            return n - 1;
        }
    }
    ADD_FAILURE() << "the path still made calls after " << max_runs << " runs";
    return max_runs;
}

}  // namespace vornhall::test::fault
