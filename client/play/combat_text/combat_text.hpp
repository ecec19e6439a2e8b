#pragma once
// Floating combat text: short texts for the combat the local player takes part in. Damage and
// heals the player or the player's pets deal float over the unit they struck ("outgoing");
// what the player takes rises up the middle of the screen over the player's own unit
// ("incoming"). Physical hits that no aura caused, and dodges, wait until the attacker's blow
// visibly lands. Each text rises, drifts, is pushed up out of the way of younger texts over
// the same spot, pops and shakes when critical, fades out and goes.
//
// Index: Plugin · Resources · Components · Events to texts · Motion

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/core/log_once.hpp"
#include "engine/ui/color.hpp"

#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::play::combat_text {

// --- Plugin ---

/// Registers `Sides` (emptied when `InWorld` is left) and chains, in `PlaySet::Present`,
/// `spawn_combat_text` after `BlowTiming` and then `move_combat_text` after `CameraPlaced`, so
/// a new text is placed before it is first drawn.
struct CombatTextPlugin {
    void build(ecs::App& app) const;
};

// --- Resources ---

/// How many outgoing texts were spawned over each unit since the world was entered; only
/// alternates the drift side of successive texts over one unit (resource).
struct Sides {
    std::unordered_map<std::uint16_t, std::uint32_t> counts;
    bool operator==(const Sides&) const = default;
};

// --- Components ---

/// One floating text (component on the text's root UI entity).
struct Floating {
    /// Seconds of `age` at which an early fade-out began (too many texts in one stack).
    std::optional<float> fade_from;
    /// The base colour (sRGB, alpha 1).
    ui::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// About the local player (true) or about a unit the player struck (false).
    bool incoming = false;
    /// The unit the text is about.
    std::uint16_t target = 0;
    /// Seconds since the text appeared.
    float age = 0.0f;
    /// Signed lateral drift factor of an outgoing text; 0 for incoming texts.
    float side = 0.0f;
    /// UI pixels of upward push from stacking; never decreases.
    float lane = 0.0f;
    bool crit = false;
    /// The damage or heal came from an aura.
    bool from_aura = false;
    bool operator==(const Floating&) const = default;
};

// --- Events to texts ---

namespace look {
inline const ui::Color plain = ui::srgba(0.95f, 0.95f, 0.95f);
inline const ui::Color taken = ui::srgba(1.0f, 0.15f, 0.1f);
inline const ui::Color physical = ui::srgba(1.0f, 1.0f, 1.0f);
inline const ui::Color magic = ui::srgba(1.0f, 0.82f, 0.0f);
inline const ui::Color healed = ui::srgba(0.25f, 1.0f, 0.25f);
inline const ui::Color turned = ui::srgba(1.0f, 0.93f, 0.75f);
inline const ui::Color pet = ui::srgba(0.82f, 0.58f, 0.32f);
inline const ui::Color absorbed = ui::srgba(0.72f, 0.72f, 0.72f);
}  // namespace look

/// Who the texts are shown for and what may be shown.
struct Viewer {
    /// The local player's unit.
    std::uint16_t own = 0;
    /// The units of the player's pets.
    std::span<const std::uint16_t> pets;
    bool outgoing_numbers = true;
    bool incoming_numbers = true;
};

/// The aura ids outside the pack already warned about.
struct UnknownAuras {
    log::Once<content::AuraId> warned;
};

/// One text to spawn, before its drift side is chosen.
struct TextLook {
    std::string text;
    /// " ({} absorbed)" with the absorbed amount, or empty.
    std::string suffix;
    ui::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool incoming = false;
    std::uint16_t target = 0;
    bool crit = false;
    bool from_aura = false;
    float font_size = 26.0f;
    /// The initial UI scale.
    float pop = 1.0f;
    bool operator==(const TextLook&) const = default;
};

/// The unit whose blow the presentation of `event` waits for: the attacker of a dodge, the
/// source of a Physical hit no aura caused; none for every other event.
[[nodiscard]] std::optional<std::uint16_t> blow_key(const protocol::SimEvent& event);

/// The text `event` gives `viewer`, or none. An aura id outside the pack counts as Physical,
/// with one warning per id (collected in `unknown`).
[[nodiscard]] std::optional<TextLook> text_of(const protocol::SimEvent& event,
                                              const Viewer& viewer, const content::Pack& pack,
                                              UnknownAuras& unknown);

/// The drift side of the next outgoing text over `target`: +1.0, −1.0, +0.55, −0.55, +1.45,
/// −1.45, then again; counts the text in `sides`.
float next_side(Sides& sides, std::uint16_t target);

// --- Motion ---

namespace motion {
inline constexpr float outgoing_life = 1.1f;
inline constexpr float incoming_life = 2.0f;
inline constexpr float crit_life = 1.3f;
inline constexpr float fade_start = 0.78f;
inline constexpr float fade_part = 0.22f;
inline constexpr float early_fade = 0.2f;
/// The youngest texts of a stack that never fade early.
inline constexpr std::size_t stack_kept = 7;
inline constexpr float outgoing_rise = 80.0f;
inline constexpr float outgoing_drift = 34.0f;
inline constexpr float incoming_rise = 150.0f;
/// UI px over the plate point.
inline constexpr float anchor_lift = 48.0f;
inline constexpr float gap = 2.0f;
inline constexpr float margin = 6.0f;
inline constexpr float stack_rate = 16.0f;
inline constexpr float most_stack_speed = 400.0f;
inline constexpr float shake_px = 4.0f;
inline constexpr float shake_speed = 90.0f;
inline constexpr float shake_time = 0.2f;
inline constexpr float flash_time = 0.12f;
}  // namespace motion

/// Seconds a text lives.
[[nodiscard]] float lifetime(bool incoming, bool crit) noexcept;

/// How far a text has faded, 0 (opaque) to 1 (gone): the larger of the late-life fade and the
/// early fade begun at `fade_from`.
[[nodiscard]] float fade_of(const Floating& text) noexcept;

/// Half linear, half quadratic ease-out of `u` clamped to 0..1.
[[nodiscard]] float ease(float u) noexcept;

/// UI px the text has risen and drifted sideways at its age.
[[nodiscard]] glm::vec2 rise_and_drift(const Floating& text) noexcept;

/// The text's UI scale at its age: the pop shrinking to 1.
[[nodiscard]] float scale_of(const Floating& text) noexcept;

/// The lateral shake of a critical text, UI px.
[[nodiscard]] float shake_of(const Floating& text) noexcept;

/// The text colour at its age (a critical text flashes from white), with the fade's alpha.
[[nodiscard]] ui::Color color_of(const Floating& text) noexcept;

/// A text as the stacking pass sees it.
struct Stacked {
    ecs::Entity entity;
    float age = 0.0f;
    bool incoming = false;
    std::uint16_t target = 0;
    /// The reference point before stacking, UI px.
    glm::vec2 at{0.0f};
    /// The laid-out size, UI px.
    glm::vec2 size{0.0f};
    float lane = 0.0f;
};

/// Sorts `texts` (outgoing first, then youngest first, then by entity) and pushes every text
/// whose box overlaps an earlier one of its direction up towards 2 px above it, by at most
/// 400 UI px a second.
void stack_texts(std::vector<Stacked>& texts, float delta) noexcept;

/// For `texts` in stacking order: whether each is the 8th or older of its stack (same
/// direction and target) and so fades early.
[[nodiscard]] std::vector<bool> crowded(std::span<const Stacked> texts);

}  // namespace vornhall::play::combat_text
