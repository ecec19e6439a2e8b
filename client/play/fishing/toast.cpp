// The catch card: the events that make it and keep the account's catches, its tree and the
// system that shows it.

#include "client/play/fishing/toast.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/clock.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/fishing_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "content/fishing/fish_content.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play::fishing::toast {

using namespace vornhall::ecs;
using Mode = transform::Visibility::Mode;
namespace cf = content::fishing;

namespace {

/// The card's root, icon, title, detail and new mark.
struct CatchCardWidgets : ParamGroup {
    // Three of these queries write `Visibility`; they stay apart because the card's layer, icon
    // and new mark are separate entities with a marker each.
    Query<transform::Visibility&, const Appear*, With<Card>> roots;
    Query<ui::ImageNode&, transform::Visibility&, With<CardIcon>> images;
    Query<ui::Text&, ui::TextColor&, With<CardName>> titles;
    Query<ui::Text&, With<CardDetail>> details;
    Query<transform::Visibility&, With<CardNew>> new_marks;
};

void reset_catch_card(Commands cmds);
void spawn_catch_card(Commands cmds);
void take_catch_events(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                       Res<FishStock> stock, OptRes<Sounds> sounds, ResMut<Haul> haul,
                       ResMut<Spooked> spooked, ResMut<Toast> toast,
                       MessageWriter<wc3::SoundCue> cues);
void update_catch_card(NonSend<online::NetState> net, ResMut<Toast> toast, ResMut<Icons> icons,
                       OptRes<IconSource> source, CatchCardWidgets widgets);

constexpr ui::Color shadow_black = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
constexpr glm::vec2 shadow_offset{1.0f, 1.0f};
// Title colour of the cards that show no fish; a catch takes its colour from its rarity row.
constexpr ui::Color plain_title = ui::srgba(0.75f, 0.75f, 0.75f, 1.0f);

/// What the card's nodes show.
struct CardLook {
    // Empty means the card has no icon, and `update_catch_card` then hides the icon node.
    std::string icon_path;
    std::string title;
    ui::Color title_color = plain_title;
    std::string detail;
    bool is_new = false;
};

bool record_catch(Haul& haul, const protocol::fishing::Caught& caught, std::uint64_t unix_now);
card::Catch catch_card(const FishStock& stock, const protocol::fishing::Caught& caught,
                       bool is_new);
CardLook look_of(const ShownCard& shown);
std::uint64_t unix_seconds(WallClock::time_point at);

}  // namespace

void ToastPlugin::build(App& app) const {
    // Inserted at build time, so the systems that take `Toast` find it before a world has been
    // entered.
    app.insert_resource(Toast{})
        .add_systems(OnExit{InWorld{}}, reset_catch_card)
        .add_systems(OnEnter{InWorld{}}, spawn_catch_card)
        .add_systems(Update, chain(take_catch_events, update_catch_card)
                                 .in_set(PlaySet::Present)
                                 .after(FishingSet::Line))
        // NOTE: the card rises once the layout has sized it with this frame's texts and placed
        // the frames, before the stack draws it, so that it stands clear in its first frame.
        .add_systems(PostUpdate, system(keep_clear_of_frames<CardRow, CardPanel>)
                                     .after(FishingSet::BarRise)
                                     .after(ui::UiSystems::Layout)
                                     .before(ui::UiSystems::Stack));
}

// Screen y grows downwards while `own` and the result are distances up from the window's bottom.
// In a window 1080 high, a card 60 high with `own` 200 spans y 820 to 880; if the slide moves it
// up by 50, its lower edge is at 830 and the result is 250.
float card_bottom(float window_height, glm::vec2 band, float height,
                  std::span<const ui::Rect> boxes, float own) noexcept {
    const float low = window_height - own;
    ui::Rect card{{band.x, low - height}, {band.y, low}};
    slide_clear(card, boxes, true, card_place::clearance);
    return window_height - card.max.y;
}

// Works out the raise afresh each time: it finds where the card would stand unraised, gathers the
// visible frames' boxes, asks `card_bottom` for a clear place and stores the difference as a
// negative y translation on the row.
void rise_clear_of_frames(Mut<ui::UiTransform>& moved, Entity panel,
                          const Query<Entity, With<KeepsCardClear>>& frames, const UiTree& tree,
                          const ui::UiSurface& surface, std::vector<ui::Rect>& boxes) {
    auto laid_out = tree.get(panel);
    if (!laid_out) {
        return;
    }
    const ui::ComputedNode& node = std::get<0>(*laid_out);
    const float k = node.inverse_scale_factor;
    // A panel without a size has nothing to place. The negated comparison also turns away a scale
    // that is not a number, which `k <= 0` would let through.
    if (node.size.x <= 0.0f || node.size.y <= 0.0f || !(k > 0.0f)) {
        return;
    }
    // NOTE: the box's own place is where the layout puts it, its row not raised.
    const float raised = -moved.get().translation.y.value;
    ui::Rect box = fresh_drawn_area(panel, node.rect(), tree);
    // Takes last time's raise back out of the drawn box: with a translation of -40, a box drawn at
    // 780 to 840 belongs at 820 to 880. Otherwise a card already standing clear would seem to need
    // no raise, drop back, and rise again the next time.
    box.min.y += raised;
    box.max.y += raised;
    // The list is the caller's, so its storage is reused from call to call; old boxes must go
    // first.
    boxes.clear();
    for (const Entity frame : frames) {
        auto frame_node = tree.get(frame);
        // The panel must not count as its own obstacle, and frames that are hidden or have no size
        // leave the card where it is.
        if (frame != panel && frame_node && std::get<0>(*frame_node).size.x > 0.0f &&
            std::get<0>(*frame_node).size.y > 0.0f && is_freshly_visible(frame, tree)) {
            boxes.push_back(fresh_drawn_area(frame, std::get<0>(*frame_node).rect(), tree));
        }
    }
    // The surface height is scaled by `k` to bring it into the same unit as the boxes.
    const float window_height = surface.size.y * k;
    const float own = window_height - box.max.y;
    const float bottom =
        card_bottom(window_height, {box.min.x, box.max.x}, box.size().y, boxes, own);
    // The card can be lifted above its own place but not pushed below it.
    const float rise = std::max(bottom - own, 0.0f);
    // The translation holds minus the old raise, so the sum is the change: -40 with a new raise of
    // 40.1 gives 0.1 and is left alone. Reading through `get()` and writing only past a quarter
    // pixel keeps the transform from being marked as changed each frame. A translation in another
    // unit is replaced whatever its number.
    if (std::abs(moved.get().translation.y.value + rise) > 0.25f ||
        moved.get().translation.y.kind != ui::ValKind::Px) {
        moved->translation = ui::Val2{ui::px(0.0f), ui::px(-rise)};
    }
}

std::string weight_text(std::uint32_t grams) {
    // Whole grams below a kilogram, so 999 gives "999 g" and 1000 gives "1.0 kg".
    if (grams < 1000) {
        return fmt::format("{} g", grams);
    }
    // NOTE: `to_chars` rounds the double's exact value with ties to even.
    std::array<char, 32> digits{};
    // 1250 g is exactly 1.25 and a true tie, so it gives "1.2 kg"; 1350 g is stored slightly above
    // 1.35 and gives "1.4 kg". The largest weight, 4294967295 g, needs nine characters, so the
    // buffer cannot run out and the result needs no error check.
    const double kilograms = static_cast<double>(grams) / 1000.0;
    const std::to_chars_result written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                                       kilograms, std::chars_format::fixed, 1);
    return fmt::format("{} kg", std::string_view(digits.data(), written.ptr));
}

namespace {

void reset_catch_card(Commands cmds) { cmds.insert_resource(Toast{}); }

// Builds the tree once per entry into the world: layer, full-width row, panel, and in the panel
// the icon, a column with title and detail, and the new mark. The texts start empty;
// `update_catch_card` finds the nodes by their markers and fills them.
void spawn_catch_card(Commands cmds) {
    const Entity layer = spawn_screen_layer(cmds);
    cmds.entity(layer).insert(Card{}, transform::Visibility{Mode::Hidden},
                              animated_from_hidden(Appear::slide(12.0f, 0.18f, 0.25f)));
    ui::Node root_node;
    // The row spans the window and centres the panel, so the card stays in the middle whatever its
    // text's width. It also carries the transform that raises the card, which moves the panel
    // without changing its layout.
    root_node.position_type = ui::PositionType::Absolute;
    root_node.bottom = ui::percent(card_place::bottom_share * 100.0f);
    root_node.width = ui::percent(100);
    root_node.justify_content = ui::JustifyContent::Center;
    const Entity root = cmds.spawn(root_node, ui::UiTransform{}, ui::Pickable::ignore(), CardRow{})
                            .set_parent(layer)
                            .id();

    ui::Node panel_node;
    panel_node.padding = ui::UiRect{ui::px(12), ui::px(12), ui::px(8), ui::px(8)};
    panel_node.border = ui::UiRect::all(ui::px(1));
    panel_node.column_gap = ui::px(10);
    panel_node.align_items = ui::AlignItems::Center;
    // This box, not the full-width row, is what gets measured against the frames; the row would
    // collide with anything at its height.
    const Entity panel =
        cmds.spawn(panel_node, ui::BackgroundColor{ui::srgba(0.04f, 0.04f, 0.06f, 0.8f)},
                   ui::BorderColor::all(ui::srgba(0.45f, 0.38f, 0.22f, 1.0f)),
                   ui::Pickable::ignore(), CardPanel{})
            .set_parent(root)
            .id();

    ui::Node icon_node;
    icon_node.width = ui::px(44);
    icon_node.height = ui::px(44);
    // Inherited rather than visible, so the icon disappears with the layer and can still be hidden
    // by itself.
    cmds.spawn(icon_node, ui::ImageNode{}, transform::Visibility{Mode::Inherited},
               ui::Pickable::ignore(), CardIcon{})
        .set_parent(panel);

    ui::Node column_node;
    column_node.flex_direction = ui::FlexDirection::Column;
    const Entity column = cmds.spawn(column_node, ui::Pickable::ignore()).set_parent(panel).id();
    cmds.spawn(ui::Node{}, ui::Text{""}, ui::TextFont{{}, 18.0f, ui::FontWeight::Normal},
               ui::TextShadow{shadow_black, shadow_offset}, ui::Pickable::ignore(), CardName{})
        .set_parent(column);
    cmds.spawn(ui::Node{}, ui::Text{""}, ui::TextFont{{}, 13.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(0.8f, 0.8f, 0.8f, 1.0f)},
               ui::TextShadow{shadow_black, shadow_offset}, ui::Pickable::ignore(), CardDetail{})
        .set_parent(column);
    // The wording is fixed, so showing or hiding this node is all that changes from card to card.
    cmds.spawn(ui::Node{}, ui::Text{"New!"}, ui::TextFont{{}, 16.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(1.0f, 0.82f, 0.25f, 1.0f)},
               ui::TextShadow{shadow_black, shadow_offset}, transform::Visibility{Mode::Inherited},
               ui::Pickable::ignore(), CardNew{})
        .set_parent(panel);
}

// Turns the local hero's fishing events into the card, the haul and the spooked flag.
// `update_catch_card` draws whatever card is left at the end.
void take_catch_events(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                       Res<FishStock> stock, OptRes<Sounds> sounds, ResMut<Haul> haul,
                       ResMut<Spooked> spooked, ResMut<Toast> toast,
                       MessageWriter<wc3::SoundCue> cues) {
    const session::GameSession* live = online::live_session(*net);
    // Without a live session there is no local unit; the loop below still reads the events and
    // drops them, so they do not wait for a later session.
    const std::optional<std::uint16_t> local = live ? session::local_unit_id(*live) : std::nullopt;
    for (const online::ServerEvent& event : events.read()) {
        const protocol::FishingEvent* fishing = detail::fishing_event_of(event);
        // Other heroes' fishing events arrive here too and must touch neither this account's haul
        // nor its card.
        if (!local || fishing == nullptr || fishing->unit != *local) {
            continue;
        }
        // Taken from the same clock that `update_catch_card` compares against; a deadline from
        // another clock would end the card at the wrong moment.
        const net::Clock::time_point until = clock_now(*net) + card_time;
        // Lifts the spooked flag and leaves a card that is already up to run its time.
        if (std::holds_alternative<protocol::fishing::Cleared>(fishing->step)) {
            spooked->is_spooked = false;
        } else if (std::holds_alternative<protocol::fishing::GotAway>(fishing->step)) {
            // Read before the flag is cleared, since it decides the card: a fish lost after being
            // spooked gives "Too soon!", any other loss "It got away". With the two lines swapped,
            // the first card would not appear.
            const bool was_spooked = spooked.get().is_spooked;
            spooked->is_spooked = false;
            toast->shown =
                was_spooked ? ShownCard{card::TooSoon{}, until} : ShownCard{card::Escape{}, until};
        } else if (const auto* caught = std::get_if<protocol::fishing::Caught>(&fishing->step)) {
            // Without a loaded list `record_catch` changes nothing, so the haul is passed around
            // change detection; with one, the plain dereference reports the change to whoever
            // watches the haul.
            const bool is_new =
                record_catch(haul.get().catches ? *haul : haul.bypass_change_detection(), *caught,
                             unix_seconds(net->clocks.wall()));
            card::Catch shown = catch_card(*stock, *caught, is_new);
            // The comparison relies on the rarities being declared in rising order. The chime is
            // skipped quietly if the sounds, their record or the chime itself are absent, and
            // those checks must come before the dereference below.
            if (shown.rarity >= cf::Rarity::Rare && sounds && sounds->record &&
                sounds->record->fishing.rare_catch) {
                const content::sounds::FileSound& chime = *sounds->record->fishing.rare_catch;
                wc3::SoundCue cue;
                cue.name = wc3::to_asset_path(chime.file);
                cue.volume = chime.volume;
                cue.channel = wc3::SoundChannel::Interface;
                cues.write(std::move(cue));
            }
            // Replaces a card still showing, so of several events in one frame the last one wins,
            // with its own full time.
            toast->shown = ShownCard{std::move(shown), until};
        }
    }
}

// Runs each frame: ends a card whose time is up, drives the layer's fade, then brings the nodes in
// line with the current card, writing only values that differ.
void update_catch_card(NonSend<online::NetState> net, ResMut<Toast> toast, ResMut<Icons> icons,
                       OptRes<IconSource> source, CatchCardWidgets widgets) {
    // Read through `get()`, so `Toast` is marked as changed in the frame the card ends and not in
    // every frame it is checked.
    if (toast.get().shown && clock_now(*net) >= toast.get().shown->shown_until) {
        toast->shown.reset();
    }
    // Must come before the early return below, as it is also what starts the card's disappearance.
    for (auto [visibility, appear] : widgets.roots) {
        show_appearing(visibility, appear, toast.get().shown.has_value());
    }
    // The nodes keep their last contents, so the card fades out with its text still on it instead
    // of going blank.
    if (!toast.get().shown) {
        return;
    }
    const CardLook look = look_of(*toast.get().shown);
    // Stays empty for cards without an icon and while the art is not ready. The lookup is repeated
    // each frame the card is up, so the icon appears once its image has arrived.
    std::optional<render::Handle<render::Image>> image;
    if (!look.icon_path.empty()) {
        // NOTE: the image cache is a memo nobody watches; filling it is no change to report.
        const ImageAnswer answer =
            load_cached_image(icons.bypass_change_detection(), as_pointer(source), look.icon_path);
        if (answer.state == ArtState::Ready) {
            image = answer.image;
        }
    }
    for (auto [node_image, visibility] : widgets.images) {
        // With no image the node keeps its former one, which does not show because the node is
        // hidden just below.
        if (image && node_image.get().image != *image) {
            node_image->image = *image;
        }
        visibility.set_if_neq(transform::Visibility{image ? Mode::Inherited : Mode::Hidden});
    }
    for (auto [text, color] : widgets.titles) {
        // A write marks the text as changed even when the words are the same, so equal text is
        // left untouched.
        if (text.get().value != look.title) {
            text->value = look.title;
        }
        // NOTE: only the hue is compared: the card's fade owns the alpha while it runs.
        const ui::Color held = color.get().color;
        if (held.r != look.title_color.r || held.g != look.title_color.g ||
            held.b != look.title_color.b) {
            color->color = look.title_color;
        }
    }
    for (auto text : widgets.details) {
        if (text.get().value != look.detail) {
            text->value = look.detail;
        }
    }
    for (auto visibility : widgets.new_marks) {
        visibility.set_if_neq(transform::Visibility{look.is_new ? Mode::Inherited : Mode::Hidden});
    }
}

// Returns whether the fish is new to the account. An unloaded list answers false, because a first
// catch cannot be told from a repeat, and the card then shows no new mark. A known fish is updated
// in place, keeping one entry per id: 2 held, 5 caught and a best of 900 g become 3, 6 and 1200 g
// after a catch of 1200 g.
bool record_catch(Haul& haul, const protocol::fishing::Caught& caught, std::uint64_t unix_now) {
    if (!haul.catches) {
        return false;
    }
    for (account::CaughtFish& entry : *haul.catches) {
        if (entry.id == caught.fish) {
            entry.held += 1;
            entry.caught += 1;
            entry.heaviest_grams = std::max(entry.heaviest_grams, caught.grams);
            return false;
        }
    }
    // The time is stored with the first catch; repeats in the branch above leave it as it is.
    haul.catches->push_back(account::CaughtFish{caught.fish, 1, 1, caught.grams, unix_now});
    return true;
}

// Copies what the card needs out of the stock, so a shown card holds its own name and icon path.
card::Catch catch_card(const FishStock& stock, const protocol::fishing::Caught& caught,
                       bool is_new) {
    card::Catch shown;
    shown.grams = caught.grams;
    shown.is_new = is_new;
    const cf::Fish* fish = stock.content ? cf::fish_by_id(*stock.content, caught.fish) : nullptr;
    // A fish the stock does not know, or a stock without content, still gets a card: its id stands
    // in for the name, it has no icon, and the rarity keeps its default.
    if (fish == nullptr) {
        shown.name = caught.fish;
        return shown;
    }
    shown.icon_path = cf::fish_icon_path(fish->icon);
    shown.name = fish->name;
    shown.rarity = fish->rarity;
    return shown;
}

// Translates a card into plain node contents. Fields a branch does not set keep their defaults,
// which clears what the previous card left in the nodes.
CardLook look_of(const ShownCard& shown) {
    CardLook look;
    if (const auto* caught = std::get_if<card::Catch>(&shown.card)) {
        const auto rarity = static_cast<std::size_t>(caught->rarity);
        // A rarity beyond the table takes the last row: with five rows, a value of 7 reads row 4.
        // The table must not be empty, or the subtraction would wrap.
        const RarityLook& row = rarity_colors[std::min(rarity, rarity_colors.size() - 1)];
        look.icon_path = caught->icon_path;
        look.title = caught->name;
        look.title_color = row.color;
        // The parts are joined by middle dots; a catch of 1250 g has "1.2 kg" between the rarity's
        // name and the closing words.
        look.detail =
            fmt::format("{} \u00b7 {} \u00b7 Well Fed", row.name, weight_text(caught->grams));
        look.is_new = caught->is_new;
    } else if (std::holds_alternative<card::Escape>(shown.card)) {
        // The detail stays empty, so this card shows a title alone.
        look.title = "It got away";
    } else {
        // The branch for whatever is neither a catch nor an escape, so a further kind of card
        // would get this text until it has a branch of its own.
        look.title = "Too soon!";
        look.detail = "It was only a nibble: the fish swam off";
    }
    return look;
}

std::uint64_t unix_seconds(WallClock::time_point at) {
    const auto since = at.time_since_epoch();
    // A wall clock set before the epoch gives 0; cast to unsigned, -1 second would become
    // 18446744073709551615.
    if (since < WallClock::duration::zero()) {
        return 0;
    }
    // Parts of a second are cut off, so 1.9 seconds count as 1.
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

}  // namespace

}  // namespace vornhall::play::fishing::toast
