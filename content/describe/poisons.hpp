#pragma once
// A weapon imbue, an aura whose modifiers are all `Poison`, is described by what its poisons
// do rather than modifier by modifier: "your weapon hits apply Deadly Poison: taking 30 damage
// every 2 sec for 12 sec." The sentence starts in lower case and ends with its period; the
// caller puts its own opening words before it.

#include <optional>
#include <span>
#include <string>

#include "content/ids.hpp"
#include "content/pack/modifier.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::content::describe {

/// The poison sentence of an aura's `modifiers`; none when the list is empty or holds any
/// modifier that is not a `Poison`. `depth` is how deep the imbue sits inside another aura's
/// description.
[[nodiscard]] std::optional<std::string> describe_poisons(const Pack& pack,
                                                          std::span<const Modifier> modifiers,
                                                          int depth = 0);

/// "{name}: {what it does to them} for {duration}" of the pack's aura `poison`, put on by an
/// imbue at depth `depth`.
[[nodiscard]] std::string describe_poison(const Pack& pack, AuraId poison, int depth = 0);

}  // namespace vornhall::content::describe
