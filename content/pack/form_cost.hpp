#pragma once
// A spell's checked cost in one shapeshift form, shared by the spell entries and the talent
// changes that let a spell be cast in a further form.

#include <optional>

#include "content/ids.hpp"
#include "content/records/schools.hpp"

namespace vornhall::content {

/// A checked cost in one form: the form, the first cost (at least 0) and an optional second
/// cost (above 0) in another resource.
struct CheckedFormCost {
    AuraId form = 0;
    std::optional<ResourceKind> pays;
    float cost = 0.0f;
    struct Extra {
        ResourceKind pays = ResourceKind::Mana;
        float cost = 0.0f;
        bool operator==(const Extra&) const = default;
    };
    std::optional<Extra> also;
    bool operator==(const CheckedFormCost&) const = default;
};

}  // namespace vornhall::content
