#pragma once
// Tooltips: a node carrying a non-empty `Tip` (and `ui::RelativeCursorPosition`) shows one
// shared tooltip window beside the pointer while the pointer rests on it. The window exists
// in the lobby and in the world; it keeps its place for two frames after the hover is lost
// and hides on the third. What each kind of tip says is `build_tip_content`.
//
// Index: Tips · Content · Window · Services · Systems

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::toolkit {

// --- Tips ---

namespace tip {
/// A spell of the player's own build, with the time left on its cooldown.
struct OwnSpell {
    std::uint16_t spell = 0;
    bool operator==(const OwnSpell&) const = default;
};
/// A spell of the hero being inspected.
struct InspectedSpell {
    std::uint16_t spell = 0;
    bool operator==(const InspectedSpell&) const = default;
};
/// A spell as the content defines it.
struct Spell {
    std::uint16_t spell = 0;
    bool operator==(const Spell&) const = default;
};
/// A talent choice of a spec.
struct Talent {
    std::uint8_t class_index = 0;
    std::uint8_t spec = 0;
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    bool operator==(const Talent&) const = default;
};
/// An aura, its time left and how to cancel it.
struct Aura {
    std::uint16_t aura = 0;
    bool cancellable = false;
    /// Server tick at which it ends; none for a permanent aura.
    std::optional<std::uint32_t> ends_at;
    bool operator==(const Aura&) const = default;
};
/// The fixed explanations.
enum class InfoKind : std::uint8_t { Dampening, Rating, SoloShuffle, Utilities };
/// A fixed explanation.
struct Info {
    InfoKind kind = InfoKind::Dampening;
    bool operator==(const Info&) const = default;
};
/// A plain text (a greyed button's reason).
struct Plain {
    std::string_view text;
    bool operator==(const Plain&) const = default;
};
/// A titled text.
struct Titled {
    std::string_view title;
    std::string_view body;
    bool operator==(const Titled&) const = default;
};
/// A class.
struct Class {
    std::uint8_t class_index = 0;
    bool operator==(const Class&) const = default;
};
/// A specialisation.
struct Spec {
    std::uint8_t class_index = 0;
    std::uint8_t spec = 0;
    bool operator==(const Spec&) const = default;
};
/// A bindable action and its slot, as the key settings name them.
struct BoundAction {
    std::uint16_t action = 0;
    std::uint8_t slot = 0;
    bool operator==(const BoundAction&) const = default;
};
/// A control's name and its key.
struct Action {
    std::string_view label;
    std::optional<BoundAction> action;
    bool operator==(const Action&) const = default;
};
}  // namespace tip

/// The tooltip of a node: one of eleven kinds, or empty (no tooltip).
struct Tip {
    using Kind = std::variant<std::monostate, tip::OwnSpell, tip::InspectedSpell, tip::Spell,
                              tip::Talent, tip::Aura, tip::Info, tip::Plain, tip::Titled,
                              tip::Class, tip::Spec, tip::Action>;
    Kind kind;

    [[nodiscard]] bool is_empty() const noexcept {
        return std::holds_alternative<std::monostate>(kind);
    }
    bool operator==(const Tip&) const = default;
};

/// On a node with a `Tip`: when the tooltip finds no room above the pointer and goes below
/// it, its top goes at least `gap` px below the laid-out bottom edge of `node` (a bar across
/// the top of the screen), so that the window leaves that node uncovered.
struct TipBelow {
    ecs::Entity node;
    float gap = 8.0f;
    bool operator==(const TipBelow&) const = default;
};

// --- Content ---

/// A phrase of the body drawn in its own colour.
struct Highlight {
    std::string text;
    ui::Color color = ui::white;
    bool operator==(const Highlight&) const = default;
};

/// The coloured warning line.
struct Warning {
    std::string text;
    ui::Color color = ui::white;
    bool operator==(const Warning&) const = default;
};

/// What the tooltip shows for a tip.
struct TipContent {
    std::string title;
    /// Two stat rows of (left, right); an empty text is an empty cell.
    std::array<std::pair<std::string, std::string>, 2> rows;
    std::optional<Warning> warning;
    std::string body;
    std::optional<Highlight> highlight;
    bool operator==(const TipContent&) const = default;

    /// True when only the title is set (no stats, warning or body).
    [[nodiscard]] bool is_title_only() const noexcept;
};

namespace tip_colors {
inline constexpr ui::Color warning_red = ui::srgba(1.0f, 0.25f, 0.2f);
inline constexpr ui::Color soon_orange = ui::srgba(1.0f, 0.45f, 0.2f);
inline constexpr ui::Color time_grey = ui::srgba(0.66f, 0.66f, 0.62f);
inline constexpr ui::Color body_gold = ui::srgba(1.0f, 0.82f, 0.0f);
}  // namespace tip_colors

/// Short duration text: "0 sec", "{}.{} sec" under 3 s, "{} sec", "{} min", "{} hr"
/// (rounded up).
[[nodiscard]] std::string format_duration(float seconds);

/// Countdown text of timers (frames, overlays, the action bar): empty when not positive,
/// "{}.{}" under 3 s, whole seconds up to 60 s, then "{}m" and "{}h" (rounded up).
[[nodiscard]] std::string format_countdown(float seconds);

/// "Cooldown remaining: {}" in warning red, or none when nothing remains.
[[nodiscard]] std::optional<Warning> cooldown_line(float seconds);

/// A body split around the first occurrence of the highlight: (before, phrase, after).
[[nodiscard]] std::tuple<std::string, std::string, std::string> split_highlight(
    std::string_view body, const std::optional<Highlight>& highlight);

// --- Services ---

/// A spell's player-facing description.
struct SpellDescription {
    std::string name;
    std::string cast;
    std::string description;
    std::optional<std::string> cost;
    std::optional<std::string> range;
    std::optional<std::string> cooldown;
};

/// A name and a description (classes, specs, talents, auras).
struct NamedText {
    std::string name;
    std::string description;
};

/// A spell's charges and cooldown in the player's build.
struct SpellTiming {
    /// 0 counts as 1.
    std::uint8_t charges = 0;
    /// Ticks; with charges, the time one charge takes to come back.
    std::uint32_t cooldown = 0;
};

/// The match rules of dampening.
struct DampeningRules {
    std::uint32_t start = 0;
    std::uint32_t every = 0;
    float initial = 0.0f;
    float step = 0.0f;
};

/// What the tooltip contents read of the content, the builds, the session and the key
/// settings (filled in by those subsystems). Every answer may be missing; the contents then
/// fall back as described at `build_tip_content`.
class TipSources {
public:
    virtual ~TipSources() = default;
    /// Server time in fractional ticks; none without a session whose clock answers.
    [[nodiscard]] virtual std::optional<double> now_ticks() const = 0;
    /// A spell of the picked build (else the active build) with its talents applied.
    [[nodiscard]] virtual std::optional<SpellDescription> own_spell(std::uint16_t spell) const = 0;
    /// The ready tick of a spell in the newest own state's cooldown list.
    [[nodiscard]] virtual std::optional<std::uint32_t> ready_tick(std::uint16_t spell) const = 0;
    /// Charges and cooldown of a spell in the active build.
    [[nodiscard]] virtual SpellTiming own_timing(std::uint16_t spell) const = 0;
    /// A spell as the inspected hero's build has it; none when nobody is inspected.
    [[nodiscard]] virtual std::optional<SpellDescription> inspected_spell(
        std::uint16_t spell) const = 0;
    /// A spell as the content defines it.
    [[nodiscard]] virtual std::optional<SpellDescription> spell(std::uint16_t spell) const = 0;
    /// An aura's name and description.
    [[nodiscard]] virtual std::optional<NamedText> aura(std::uint16_t aura) const = 0;
    /// The name and rarity (0 to 4) of the fish whose well-fed aura this is.
    [[nodiscard]] virtual std::optional<std::pair<std::string, std::uint8_t>> fish(
        std::uint16_t aura) const = 0;
    /// A class; none for an index past the list.
    [[nodiscard]] virtual std::optional<NamedText> class_text(std::uint8_t class_index) const = 0;
    /// A spec; none for indices past the lists.
    [[nodiscard]] virtual std::optional<NamedText> spec_text(std::uint8_t class_index,
                                                             std::uint8_t spec) const = 0;
    /// A talent choice; none for indices past the lists.
    [[nodiscard]] virtual std::optional<NamedText> talent(const tip::Talent& talent) const = 0;
    /// The match start tick of the newest own state and the match's dampening rules.
    [[nodiscard]] virtual std::optional<std::pair<std::uint32_t, DampeningRules>> dampening()
        const = 0;
    /// The display text of the key bound to an action.
    [[nodiscard]] virtual std::string binding_text(const tip::BoundAction& action) const = 0;
};

/// The tooltip contents' sources (resource). Without one only the kinds that need nothing
/// outside the tip (plain, titled, info, action labels) say anything.
struct TipContext {
    std::shared_ptr<const TipSources> sources;
};

/// The dampening fraction (0 to 1) after `elapsed_ticks` of fight (negative counts as 0,
/// whole ticks by truncation): 0 before `start`, else `initial` plus one `step` for each whole
/// `every` ticks past `start` (an `every` of 0 counts as 1).
[[nodiscard]] float dampening_fraction(double elapsed_ticks, const DampeningRules& rules);

/// The dampening percentage shown by the `Dampening` info tip.
[[nodiscard]] int dampening_percent(const TipSources* sources);

/// What the tooltip shows for a tip.
[[nodiscard]] TipContent build_tip_content(const Tip& tip, const TipSources* sources);

// --- Window ---

/// Adds the tooltip window of the lobby and of the world and its per-frame update.
struct TooltipPlugin {
    void build(ecs::App& app) const;
};

/// Marker of the tooltip window.
struct Tooltip {
    bool operator==(const Tooltip&) const = default;
};

/// Marker of the clear full-screen layer that holds the tooltip window (and carries its
/// state scope).
struct TooltipLayer {
    bool operator==(const TooltipLayer&) const = default;
};

/// Which text line of the window a node is.
struct TooltipLine {
    enum class Kind : std::uint8_t { Title, Stat, Warning, Body };
    Kind kind = Kind::Title;
    /// `Stat` only: the row (0 or 1) and whether it is the right cell.
    std::uint8_t row = 0;
    bool right = false;
    bool operator==(const TooltipLine&) const = default;
};

/// The index (0 or 1) of a stat row node.
struct StatRow {
    std::uint8_t row = 0;
    bool operator==(const StatRow&) const = default;
};

/// The index of a span under the body line: 0 the highlighted phrase, 1 the rest after it.
struct BodySpan {
    std::uint8_t index = 0;
    bool operator==(const BodySpan&) const = default;
};

/// Seconds the tooltip window takes to fade in for each new tip (it hides at once).
inline constexpr float tooltip_fade_in = 0.1f;

/// Spawns the hidden, off-screen tooltip window with its lines in its own layer; returns the
/// window. It carries `Appear` (fade only), restarted whenever a different tip shows.
ecs::Entity spawn_tooltip_window(ecs::Commands& cmds);

}  // namespace vornhall::toolkit
