#pragma once
// The inspect window's build card: who the hero is and how they rate (or who linked the
// build), the spec's talent grid, the build's spells coloured by where they come from with the
// bar's spells trimmed in gold, the action bar with the opener, innate and utility spells, and
// the buttons "Import Build", "Link in Chat" and "Close". It only spawns, under the caller's
// parent; the window decides when to build it.

#include <optional>

#include "engine/render/image.hpp"
#include "engine/ui/color.hpp"

#include "client/play/inspect/inspect.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/pack/pack.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {

namespace card_look {
inline constexpr ui::Color beige = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);
inline constexpr ui::Color rating = ui::srgba(1.0f, 0.82f, 0.30f, 1.0f);
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color class_spell = ui::srgba(0.92f, 0.90f, 0.82f, 1.0f);
inline constexpr ui::Color spec_spell = ui::srgba(0.55f, 0.78f, 1.0f, 1.0f);
inline constexpr ui::Color talent_spell = ui::srgba(0.55f, 1.0f, 0.55f, 1.0f);
inline constexpr ui::Color on_bar_frame = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
inline constexpr ui::Color off_bar_frame = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
inline constexpr ui::Color off_bar_tint = ui::srgba(0.5f, 0.5f, 0.5f, 1.0f);
}  // namespace card_look

/// Where the card's icons and colours come from; any part may be missing (the icons then show
/// blank, the class the unknown grey).
struct CardSources {
    Icons* icons = nullptr;
    const IconSource* source = nullptr;
    const content::visuals::Visuals* visuals = nullptr;
    const scoreboard::ClassColors* colours = nullptr;
};

/// What building a card found about its icons.
struct CardIcons {
    /// An icon was not available (blank shown).
    bool missing = false;
    /// An icon was still on its way (the card is worth building again).
    bool waiting = false;
};

/// "Rating: 1v1 {}  ·  2v2 {}  ·  3v3 {}  ·  Solo Shuffle {}", "—" for a bracket without one.
[[nodiscard]] std::string rating_line(const BracketRatings& ratings);

/// The card's heading: "{spec} {class}" when the build's spec is one of the class's, else the
/// class's name.
[[nodiscard]] std::string card_heading(const content::ClassEntry& entry,
                                       const std::optional<protocol::HeroBuild>& build);

/// The colour of a spell's name on the card: the class's spells first, then (with a spec that
/// resolved) the spec's, every other spell as from talents.
[[nodiscard]] ui::Color spell_origin_colour(const content::ClassEntry& entry,
                                            const content::Spec* spec, content::SpellId spell);

/// Queues the whole card for `shown` under `parent`; nothing for a class the pack doesn't have.
CardIcons spawn_build_card(ChildSpawner parent, const content::Pack& pack, const ShownBuild& shown,
                           const CardSources& sources);

/// Queues a 46 px spell box with a 2 px `frame` border, the spell's inspected tooltip and the
/// image (blank when none) in `tint`.
void spawn_spell_slot(ChildSpawner parent, content::SpellId spell,
                      std::optional<render::Handle<render::Image>> image, ui::Color frame,
                      ui::Color tint);

}  // namespace vornhall::play
