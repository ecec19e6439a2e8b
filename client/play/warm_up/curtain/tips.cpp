// The curtain's tips: 13 lines of advice, a new one every 6 seconds, with the player's keys.

#include <algorithm>
#include <cmath>
#include <limits>

#include "client/play/warm_up/warm_up_internal.hpp"

namespace vornhall::play::warm_up {

using namespace vornhall::ecs;

namespace {

// Picks a tip from the time passed since the curtain's tip began, fills in the player's current
// key bindings and writes the result into the text node. The row is worked out afresh on each run
// from the tip's own start values, so no counter has to be advanced. Changed bindings show up at
// once, because the text is composed again from the settings.
constexpr BoundAction key(BoundKind kind, std::uint8_t index = 0) { return {kind, index}; }

}  // namespace

// The placeholders of a row take its keys from left to right, so both must be changed together and
// kept in the same order.
const std::array<TipRow, tip_count> TIPS = {{
    {"Pull your team's lever to start the match early.", {}},
    {"Press {} before the gates open to change your talents and bar.", {key(BoundKind::Sheet)}},
    {"Esc stops a cast before it clears your target.", {}},
    {"Press {} to target the next enemy.", {key(BoundKind::NextTarget)}},
    {"Press {} to make your target your focus.", {key(BoundKind::SetFocus)}},
    {"Hold Shift as you press an action key to cast at your focus.", {}},
    {"Press {} to target yourself, and {} or {} to target a teammate.",
     {key(BoundKind::TargetSelf), key(BoundKind::TargetTeammate, 0),
      key(BoundKind::TargetTeammate, 1)}},
    {"Press {} to see an ally's talents and spells.", {key(BoundKind::Inspect)}},
    {"Hold {} for the communication wheel, and let go over a callout to send it to your team.",
     {key(BoundKind::Callouts)}},
    {"Your two utilities sit beside the bar, on {} and {}.",
     {key(BoundKind::Utility, 0), key(BoundKind::Utility, 1)}},
    {"Pillars block line of sight, and most spells cast at someone need it.", {}},
    {"Controls of one kind in a row last half as long the second time and a quarter the third; "
     "the fourth is resisted.",
     {}},
    {"Type /duel and a name in chat to challenge that player to a duel.", {}},
}};

// With turns of 6 seconds, first 11, since 10 and now 23 give floor(13 / 6) = 2 turns, and (11 +
// 2) % 13 wraps to row 0. A time before since counts as no turns.
std::size_t tip_row_at(std::size_t first, float since, float now) noexcept {
    const float turns = std::floor(std::max(now - since, 0.0f) / tip_seconds);
    // NOTE: NaN counts no turns; beyond the range of 64 bits the count saturates.
    std::uint64_t count = 0;
    // The limit is 2 to the 64th; converting a float that large to 64 bits is undefined, so it is
    // caught before the cast.
    if (turns >= 18446744073709551616.0f) {
        count = std::numeric_limits<std::uint64_t>::max();
    } else if (turns > 0.0f) {
        count = static_cast<std::uint64_t>(turns);
    }
    return static_cast<std::size_t>((static_cast<std::uint64_t>(first) + count) % tip_count);
}

std::string tip_text(std::size_t row, const KeyBindings& keys) {
    const TipRow& tip = TIPS[row % tip_count];
    std::string out;
    std::string_view rest = tip.text;
    std::size_t slot = 0;
    for (std::size_t at = rest.find("{}"); at != std::string_view::npos; at = rest.find("{}")) {
        out += rest.substr(0, at);
        // A placeholder without a key, whether past the end of the keys or an empty slot, shows as
        // "?".
        const std::optional<BoundAction> action =
            slot < tip.keys.size() ? tip.keys[slot] : std::nullopt;
        out += action ? describe_binding(action_binding(keys, *action)) : std::string("?");
        ++slot;
        rest.remove_prefix(at + 2);
    }
    out += rest;
    return out;
}

namespace detail {

void turn_curtain_tips(OptRes<State<AppState>> state, Res<WarmUp> warm_up, Res<Settings> settings,
                       Res<RealTime> time, Query<const CurtainTip&, ui::Text&, ui::Node&> tips) {
    if (!state) {
        return;
    }
    const AppState now_in = state->get();
    // In the town the tips show only until the warm-up is done; in a match they always do.
    const bool shown = now_in == AppState::Match || (now_in == AppState::Town && !warm_up->warmed);
    const float now = static_cast<float>(time->elapsed_secs());
    for (auto [tip, text, node] : tips) {
        const ui::Display display = shown ? ui::Display::Flex : ui::Display::None;
        if (node.get().display != display) {
            node->display = display;
        }
        if (!shown) {
            continue;
        }
        std::string line = tip_text(tip_row_at(tip.first, tip.since, now), settings->keys);
        // Compared first, so the text node is written only when the tip or a binding changes.
        if (text.get().value != line) {
            text->value = std::move(line);
        }
    }
}

}  // namespace detail

}  // namespace vornhall::play::warm_up
