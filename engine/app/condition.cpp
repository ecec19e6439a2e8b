/*
 * Builds compound run conditions and evaluates them. The operators wrap their operands in a
 * CombinedCondition, which is itself a System, so expressions can nest. evaluate_condition turns a
 * system run into a plain bool, and CombinedCondition::run calls it again for its operands, so an
 * error is reported under the name of the operand that failed.
 */
#include "engine/app/condition.hpp"

#include <fmt/format.h>

namespace vornhall::ecs {
namespace {

enum class Combine { And, Or, Not };

/// A condition made of one or two others.
class CombinedCondition final : public System {
public:
    // `b` may be null for Not alone, as And and Or read its name here.
    CombinedCondition(Combine how, std::shared_ptr<System> a, std::shared_ptr<System> b)
        : how_(how), a_(std::move(a)), b_(std::move(b)) {
        switch (how) {
            case Combine::And:
                name_ = fmt::format("({} && {})", a_->name(), b_->name());
                break;
            case Combine::Or:
                name_ = fmt::format("({} || {})", a_->name(), b_->name());
                break;
            case Combine::Not:
                name_ = fmt::format("!{}", a_->name());
                break;
        }
        kind_ = "condition";
    }

    void initialize(World& world) override {
        // A schedule initializes just the outermost condition, so the operands are reached through
        // here.
        a_->initialize(world);
        if (b_) {
            b_->initialize(world);
        }
        initialized_ = true;
    }

    std::expected<bool, std::string> run(World& world, const RunContext&, bool* output) override {
        bool first = evaluate_condition(*a_, world);
        bool result = false;
        switch (how_) {
            case Combine::And:
                // A skipped operand keeps its state: `a && run_once()` holds on the first
                // evaluation where `a` holds, not on the first one overall.
                result = first && evaluate_condition(*b_, world);
                break;
            case Combine::Or:
                result = first || evaluate_condition(*b_, world);
                break;
            case Combine::Not:
                // An operand that failed with an error has already become false, so its negation
                // holds.
                result = !first;
                break;
        }
        if (output != nullptr) {
            *output = result;
        }
        return true;
    }

    void apply_deferred(World&) override {}

private:
    Combine how_;
    std::shared_ptr<System> a_;
    std::shared_ptr<System> b_;
};

}  // namespace

bool evaluate_condition(System& condition, World& world) {
    bool output = false;
    auto result = condition.run(world, RunContext{}, &output);
    if (!result) {
        world.report_error({condition.kind(), condition.name()}, result.error());
        return false;
    }
    return output;
}

Condition operator&&(Condition a, Condition b) {
    return Condition(std::make_shared<CombinedCondition>(Combine::And, a.system(), b.system()));
}

Condition operator||(Condition a, Condition b) {
    return Condition(std::make_shared<CombinedCondition>(Combine::Or, a.system(), b.system()));
}

Condition operator!(Condition a) {
    return Condition(std::make_shared<CombinedCondition>(Combine::Not, a.system(), nullptr));
}

Condition run_once() {
    // Copies of the returned condition share one system, and so one flag.
    return Condition(
        [](Local<bool> done) {
            bool first = !*done;
            *done = true;
            return first;
        },
        "run_once");
}

}  // namespace vornhall::ecs
