#pragma once
// The pieces the timed prompts share (the found match's ready prompt, a duel challenge, later
// the party invitation; the Solo Shuffle's leave prompt takes the frame too): a dimmed
// full-window layer holding a framed column, its texts and carved buttons, the draining time
// bar (`spawn_answer_prompt`, whose fill carries `DrainBar`), the seat square of a found match
// (`spawn_prompt_seat`) and the arithmetic of the time left. Every owner builds its own frame
// with them and, each frame, writes the width of the bar inside its own frame only, so
// prompts open together drain by their own windows.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/skin.hpp"
#include "net/message.hpp"

namespace vornhall::play {

/// Lays out the prompts open at once (`stack_prompts`, every state, after `PlaySet::Present`).
struct PromptStackPlugin {
    void build(ecs::App& app) const;
};

/// On a prompt's root: its place among prompts open at once (0 first).
struct StackedPrompt {
    std::uint8_t rank = 0;
    bool operator==(const StackedPrompt&) const = default;
};

/// On a prompt's framed column (marker), which the stack moves.
struct PromptPanel {
    bool operator==(const PromptPanel&) const = default;
};

/// The ranks of the prompts that may be open together, the first on top.
namespace prompt_rank {
inline constexpr std::uint8_t ready = 0;
inline constexpr std::uint8_t duel = 1;
inline constexpr std::uint8_t invite = 2;
}  // namespace prompt_rank

/// The logical pixels between prompts stacked one above the other.
inline constexpr float prompt_stack_gap = 12.0f;

/// Marker on the fill of a draining time bar; the prompt that spawned it owns its width.
struct DrainBar {
    bool operator==(const DrainBar&) const = default;
};

/// The timed prompts' colours (sRGB).
namespace prompt_look {
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color dim_layer = ui::srgba(0.0f, 0.0f, 0.0f, 0.35f);
inline constexpr ui::Color button_face = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
inline constexpr ui::Color button_border = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
inline constexpr ui::Color track = ui::srgba(0.05f, 0.05f, 0.05f, 0.85f);
inline constexpr ui::Color ready_seat = ui::srgba(0.55f, 0.42f, 0.08f, 0.9f);
inline constexpr ui::Color waiting_seat_border = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);
}  // namespace prompt_look

/// The bar's track size in logical pixels.
inline constexpr float drain_track_width = 260.0f;
inline constexpr float drain_track_height = 6.0f;
/// A window shorter than this (seconds) is taken as this long.
inline constexpr float shortest_window = 0.01f;
/// The global z-index of a prompt's layer.
inline constexpr int prompt_z = 40;

// --- Time left ---

/// Seconds from `now` to `deadline`, with a fraction; 0 once the deadline has passed.
[[nodiscard]] float remaining_seconds(net::Clock::time_point deadline, net::Clock::time_point now);

/// The whole seconds a countdown shows for `remaining`: rounded up; 0 for a negative or
/// non-finite value; the largest value for one too large.
[[nodiscard]] std::uint64_t shown_seconds(float remaining) noexcept;

/// The share of the bar still filled: `remaining` over the window (at least
/// `shortest_window` seconds), at most 1.
[[nodiscard]] float drain_fraction(float remaining, std::chrono::milliseconds window) noexcept;

// --- Building ---

/// Spawns the bar under `parent`: a 260 × 6 px dark track and, filling it, the gold fill
/// with `DrainBar`.
void spawn_answer_prompt(ChildSpawner parent);

/// Spawns one seat under `parent`: a 44 px square with a 2 px border, gold when `is_ready`,
/// dark otherwise, showing `image` over its whole face when given.
void spawn_prompt_seat(ChildSpawner parent, bool is_ready,
                       std::optional<render::Handle<render::Image>> image);

/// How a prompt's frame may differ from the timed prompts' own.
struct PromptFrameLook {
    /// The root's fade; the timed prompts grow in from 97 %.
    Appear appear = Appear::scale(0.97f, 0.12f, 0.08f);
    /// The framed column's greatest width in logical pixels; none: as wide as its content.
    std::optional<float> max_width;
    /// Where the prompt stands among others open at once: the lowest rank on top, taking
    /// Enter (default 0, the found match's).
    std::uint8_t rank = 0;

    /// The timed prompts' own look at `rank`.
    [[nodiscard]] static PromptFrameLook ranked(std::uint8_t rank) noexcept {
        PromptFrameLook look;
        look.rank = rank;
        return look;
    }
};

/// Spawns a prompt's root (the whole window, dimmed, global z 40, the pointer passing
/// through; it fades in as `look` says) and, in it, the framed column that holds the prompt;
/// returns both. The caller adds its markers, window keys and despawn rule to the root.
struct PromptFrame {
    ecs::Entity root;
    ecs::Entity panel;
};
[[nodiscard]] PromptFrame spawn_prompt_frame(ecs::Commands& cmds, std::string_view name,
                                             const PromptFrameLook& look = {});

/// Spawns a shadowed text of `size` in `colour` under `parent` that takes no pointer input.
ecs::EntityCommands spawn_prompt_text(ecs::Commands& cmds, ecs::Entity parent, std::string text,
                                      float size, ui::Color colour);

/// Spawns a row for the prompt's buttons under `panel`, 12 px between them, with a visibility
/// of its own to hide them by.
ecs::EntityCommands spawn_prompt_button_row(ecs::Commands& cmds, ecs::Entity panel);

/// Spawns a carved button labelled `label` (18 px, shadowed) under `row`; `is_lit` gives it
/// the chosen look. The caller observes its `Clicked`.
ecs::EntityCommands spawn_prompt_button(ecs::Commands& cmds, ecs::Entity row,
                                        std::string_view label, bool is_lit);

// --- Stacking ---

/// The vertical offsets, logical pixels from the window's middle, of prompt columns of
/// `heights` (in stack order) stacked one above the other `gap` apart around the middle; a
/// lone prompt stays centred (0).
[[nodiscard]] std::vector<float> stacked_offsets(std::span<const float> heights, float gap);

/// Stacks the prompts open at once so none hides another: their columns one above the other
/// by rank (then age), centred together, the first drawn above the others and taking Enter;
/// a lone prompt sits in the middle at the prompts' own depth.
void stack_prompts(
    ecs::Query<ecs::Entity, const StackedPrompt&, const Appear&, ui::GlobalZIndex&> roots,
    ecs::Query<const ecs::Parent&, ui::Node&, const ui::ComputedNode&, ecs::With<PromptPanel>>
        panels);

// --- Writing ---

/// Whether `entity` lies under `root` (a descendant, not the root itself).
[[nodiscard]] bool is_under(const ecs::Hierarchy& hierarchy, ecs::Entity entity, ecs::Entity root);

/// Sets the width of the drain fill under `root` to `percent`, written only when it differs;
/// the bars of other prompts are left alone.
void set_drain_under(ecs::Query<ecs::Entity, ui::Node&, ecs::With<DrainBar>>& bars,
                     const ecs::Hierarchy& hierarchy, ecs::Entity root, float percent);

/// The bar's width in percent: empty once answered, else the share of the window left.
[[nodiscard]] float drain_percent(bool is_answered, float remaining,
                                  std::chrono::milliseconds window) noexcept;

/// The visibility of a prompt's buttons: hidden once answered, else the parent's.
[[nodiscard]] transform::Visibility button_visibility(bool is_answered) noexcept;

/// Writes a text, only when it differs.
void set_text(ecs::Mut<ui::Text>& text, std::string_view value);

/// Writes a text colour, only when it differs.
void set_text_colour(ecs::Mut<ui::TextColor>& colour, ui::Color value);

}  // namespace vornhall::play
