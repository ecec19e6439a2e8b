#pragma once
// The catch card: when the server ends a bout of the local player's fishing, a small card
// rises at the lower middle of the screen for four seconds: the fish's icon, its name in its
// rarity's colour, the rarity, the weight and "Well Fed", and "New!" for a fish the account
// had never caught; "It got away", or "Too soon!" after a strike during a nibble. Its bottom
// edge stands at 32 % of the window's height, or higher where the card would meet a unit
// frame there (`KeepsCardClear`), just above it. The same events keep the account's catches
// in `Haul` up to date, and a Rare or better catch chimes.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"

#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "content/fishing/fish_file.hpp"
#include "net/message.hpp"

namespace vornhall::play::fishing::toast {

/// Creates `Toast` with nothing shown (reset on leaving the world), spawns the card's tree on
/// entering the world and runs `take_catch_events`, then `update_catch_card`, in
/// `PlaySet::Present` after `FishingSet::Line`, and raises the card clear of the frames and the
/// catch bar after the layout (`keep_clear_of_frames`, after `FishingSet::BarRise`).
struct ToastPlugin {
    void build(ecs::App& app) const;
};

// --- Resources ---

namespace card {
/// A landed fish.
struct Catch {
    /// "wow/interface/icons/{icon}.blp"; empty for a fish the content does not know.
    std::string icon_path;
    /// The fish's name; the id from the event for a fish the content does not know.
    std::string name;
    std::uint32_t grams = 0;
    /// The account had not caught this fish before.
    bool is_new = false;
    content::fishing::Rarity rarity = content::fishing::Rarity::Common;
    bool operator==(const Catch&) const = default;
};
/// The fish got away.
struct Escape {
    bool operator==(const Escape&) const = default;
};
/// The player struck during a nibble.
struct TooSoon {
    bool operator==(const TooSoon&) const = default;
};
}  // namespace card

/// One shown card.
struct ShownCard {
    std::variant<card::Catch, card::Escape, card::TooSoon> card;
    /// The card goes at this instant (monotonic clock).
    net::Clock::time_point shown_until{};
    bool operator==(const ShownCard&) const = default;
};

/// The catch card (resource): nothing shown, or one card.
struct Toast {
    std::optional<ShownCard> shown;
    bool operator==(const Toast&) const = default;
};

/// How long a card stays.
inline constexpr std::chrono::seconds card_time{4};

// --- Components ---

/// Marker of the card's root node.
struct Card {
    bool operator==(const Card&) const = default;
};
/// Marker of the fish icon's image node.
struct CardIcon {
    bool operator==(const CardIcon&) const = default;
};
/// Marker of the title text.
struct CardName {
    bool operator==(const CardName&) const = default;
};
/// Marker of the second line.
struct CardDetail {
    bool operator==(const CardDetail&) const = default;
};
/// Marker of the "New!" text.
struct CardNew {
    bool operator==(const CardNew&) const = default;
};
/// Marker of the row the card's panel is centred in, whose bottom edge places the card.
struct CardRow {
    bool operator==(const CardRow&) const = default;
};
/// Marker of the card's panel.
struct CardPanel {
    bool operator==(const CardPanel&) const = default;
};

namespace card_place {
/// Where the card's bottom edge stands, as a share of the window's height from its bottom.
inline constexpr float bottom_share = 0.32f;
/// The room left between the card and a frame it rises above (logical px): the frame's art
/// draws its edge out of its box.
inline constexpr float clearance = 12.0f;
}  // namespace card_place

/// How far above the window's bottom edge the card's bottom edge stands (logical px): at its
/// own place, `own` above the bottom edge,
/// unless the card, `height` tall across `band` (x min and max), would meet one of `boxes`
/// there; then just above it (`clearance`), and again above the next box it would meet there.
[[nodiscard]] float card_bottom(float window_height, glm::vec2 band, float height,
                                std::span<const ui::Rect> boxes, float own) noexcept;

/// Raises a row (`moved`, its transform) so that its box `panel`, where the layout of this
/// frame put it, meets none of the shown `frames`: just above each it would meet
/// (`card_bottom`). Run after the layout and before the stack, so that the box stands clear in
/// its first drawn frame; the catch card and the catch bar rise so.
void rise_clear_of_frames(ecs::Mut<ui::UiTransform>& moved, ecs::Entity panel,
                          const ecs::Query<ecs::Entity, ecs::With<KeepsCardClear>>& frames,
                          const UiTree& tree, const ui::UiSurface& surface,
                          std::vector<ui::Rect>& boxes);

/// The system that raises the row marked `Row` so that its box marked `Panel` meets no shown
/// frame (`rise_clear_of_frames`); PostUpdate, after the layout and before the stack.
template <class Row, class Panel>
void keep_clear_of_frames(ecs::Query<ui::UiTransform&, ecs::With<Row>> rows,
                          ecs::Query<ecs::Entity, ecs::With<Panel>> panels,
                          ecs::Query<ecs::Entity, ecs::With<KeepsCardClear>> frames, UiTree tree,
                          ecs::OptRes<ui::UiSurface> surface,
                          ecs::Local<std::vector<ui::Rect>> boxes) {
    auto panel = panels.get_single();
    auto row = rows.get_single();
    if (surface && panel && row) {
        rise_clear_of_frames(*row, *panel, frames, tree, surface.get(), *boxes);
    }
}

// --- Texts ---

/// A rarity's name and title colour on the card.
struct RarityLook {
    std::string_view name;
    ui::Color color;
};

/// The card's looks by rarity, Common to Legendary.
inline constexpr std::array<RarityLook, 5> rarity_colors{{
    {"Common", ui::srgba(1.0f, 1.0f, 1.0f)},
    {"Uncommon", ui::srgba(30.0f / 255.0f, 1.0f, 0.0f)},
    {"Rare", ui::srgba(0.0f, 112.0f / 255.0f, 221.0f / 255.0f)},
    {"Epic", ui::srgba(163.0f / 255.0f, 53.0f / 255.0f, 238.0f / 255.0f)},
    {"Legendary", ui::srgba(1.0f, 128.0f / 255.0f, 0.0f)},
}};

/// A catch's weight: "{} g" below 1,000 grams, else kilograms with one decimal, rounded from
/// the exact value with ties to even ("1.2 kg" for 1,250 g, "1.4 kg" for 1,350 g).
[[nodiscard]] std::string weight_text(std::uint32_t grams);

}  // namespace vornhall::play::fishing::toast
