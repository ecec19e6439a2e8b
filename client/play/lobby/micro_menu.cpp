/*
 * Runs the row of small buttons in the bottom-right corner while the player is in the world.
 * Entering builds the buttons without pictures; the update systems then fill in the icons as they
 * arrive, grey out what can't open, light the borders of open panels and raise the row above a
 * bottom bar. A button's `MicroButton` value ties this together: it picks the label, icon,
 * tooltip, refusal and click action. The lift is kept in `MicroMenu`, where the system that moves
 * neighbouring nodes reads it.
 */
#include "client/play/lobby/micro_menu.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/core/embedded.hpp"
#include "engine/core/log.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/account_actions.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/shared/bottom_bar.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/settings/key_bindings.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

/// The pictures embedded in the program (defined by the build).
std::span<const EmbeddedFile> builtin_lobby_art_files();

namespace {

using namespace ecs;

void decode_discord_icon(OptResMut<render::RenderWorld> render_world, Commands cmds);
void spawn_micro_menu(Commands cmds);
void fill_micro_icons(Query<Entity, const MicroButton&, ui::ImageNode&, With<IconPending>> buttons,
                      ResMut<Icons> icons, OptRes<IconSource> source, OptRes<DiscordIcon> discord,
                      Commands cmds);
void update_micro_buttons(Query<const MicroButton&, UiButton&, Tip&> buttons,
                          OptRes<Roster> roster, Res<Editing> editing,
                          Res<State<AppState>> state);
void light_micro_buttons(Query<const MicroButton&, ui::BorderColor&> buttons, OptRes<Roster> roster,
                         OptRes<Settings> settings, OptRes<scoreboard::HistoryWindow> history,
                         OptRes<toolkit::menu::MenuState> menu, Res<State<AppState>> state);
void lift_micro_menu(Query<MicroMenu&, ui::Node&, const ui::ComputedNode&> menus,
                     Query<const ui::ComputedNode&, With<BottomBar>> bars);
void keep_clear_of_micro_menu(Query<const MicroMenu&> menus,
                              Query<const ClearOfMicroMenu&, ui::Node&> above);

void press_micro_link(MicroButton kind, const base::Browser* browser);

constexpr std::string_view community_icon_file = "community_icon.png";
constexpr ui::Color lit_gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
/// The menu's distance from the window's bottom edge before any lift.
constexpr float bottom_offset = 14.0f;
/// How far the menu keeps from the bar's top edge, logical pixels.
constexpr float bar_margin = 8.0f;

}  // namespace

void MicroMenuPlugin::build(App& app) const {
    // The last two systems are chained so that the nodes above the menu follow the lift found in
    // the same update. The other three have no order among them.
    app.init_resource<Icons>()
        .add_systems(Startup, decode_discord_icon)
        .add_systems(OnEnter{InWorld{}}, spawn_micro_menu)
        .add_systems(Update, systems(fill_micro_icons, update_micro_buttons, light_micro_buttons,
                                     chain(lift_micro_menu, keep_clear_of_micro_menu))
                                 .run_if(state_exists<InWorld>()));
}

std::optional<std::string_view> micro_refusal(MicroButton kind, const Roster* roster,
                                              EditPlace editing, AppState state) {
    // The place is tested before the hero, so a player with neither gets the reason that choosing
    // a hero wouldn't cure. No value means the button is usable, which is the case for all kinds
    // without a rule here.
    switch (kind) {
        case MicroButton::Sheet:
            if (editing == EditPlace::Nowhere) {
                return "Spells & Talents opens in town, and before the gates open.";
            }
            if (!has_chosen_hero(roster)) {
                return "Choose a hero first.";
            }
            return std::nullopt;
        case MicroButton::Social:
            if (state != AppState::Town) {
                return "Friends and party are in town.";
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

Tip micro_tip(MicroButton kind) {
    // The kind's numeric value is the index, so `micro_labels` must list its entries in the order
    // of the enumerators. `micro_icons` is read the same way.
    const std::string_view label = micro_labels[static_cast<std::size_t>(kind)];
    const auto bound = [](BoundKind action) {
        return tip::BoundAction{static_cast<std::uint16_t>(action), 0};
    };
    switch (kind) {
        case MicroButton::Sheet:
            return Tip{tip::Action{label, bound(BoundKind::Sheet)}};
        case MicroButton::Social:
            return Tip{tip::Action{label, bound(BoundKind::SocialPanel)}};
        default:
            return Tip{tip::Action{label, std::nullopt}};
    }
}

// Finds how far the menu must rise from its resting place, in logical pixels, while the rectangles
// are in the layout's pixels; `scale` converts the latter to the former. With scale 0.5, a resting
// bottom edge at 1052 and a bar top at 1000, the margin is 16 and the need 1052 - 984 = 68, so the
// lift is 34.
float micro_menu_lift(ui::Rect menu, float lift, float scale, std::span<const ui::Rect> bars) {
    const float margin = bar_margin / scale;
    const float down = lift / scale;
    // The current lift is taken out first, so the answer doesn't depend on whether the menu is
    // already raised. Measured where it stands, a raised menu would no longer touch the bar, drop
    // back, and rise again.
    const ui::Rect base{menu.min + glm::vec2(0.0f, down), menu.max + glm::vec2(0.0f, down)};
    float need = 0.0f;
    for (const ui::Rect& bar : bars) {
        // The two must come within the margin both across and down, so a bar well to the side of
        // the menu doesn't raise it.
        if (base.max.x + margin > bar.min.x && base.max.y + margin > bar.min.y &&
            base.min.x < bar.max.x + margin && base.min.y < bar.max.y + margin) {
            // The largest need wins, which clears all the overlapping bars; with none it stays 0
            // and the menu returns to rest.
            need = std::max(need, base.max.y - (bar.min.y - margin));
        }
    }
    return scale * need;
}

namespace micro_menu {

// Repeats the tests behind the button's refusal, because the click runs this as a queued system of
// its own. It doesn't open or close the sheet itself but leaves a command in the roster, chosen by
// whether the sheet is open now.
void press_sheet(Res<Editing> editing, OptResMut<Roster> roster) {
    if (editing.get().place == EditPlace::Nowhere || !roster || !has_chosen_hero(&roster.get())) {
        return;
    }
    if (roster.get().sheet_open) {
        roster->command = roster_command::CloseSheet{};
    } else {
        roster->command = roster_command::OpenSheet{};
    }
}

}  // namespace micro_menu

namespace {

/// Decodes the built-in community icon into the render world's images.
void decode_discord_icon(OptResMut<render::RenderWorld> render_world, Commands cmds) {
    const std::optional<std::string_view> bytes =
        find_embedded(builtin_lobby_art_files(), community_icon_file);
    // A picture that isn't embedded goes to the decoder as empty bytes, so there is no separate
    // path for it.
    const std::string_view data = bytes.value_or(std::string_view{});
    std::expected<render::Image, std::string> image = render::decode_png(
        std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    if (!image) {
        log::warn("lobby", "the Discord icon doesn't decode: {}", image.error());
        return;
    }
    // Without a render world there is nowhere to keep the picture, so `DiscordIcon` stays absent
    // and `fill_micro_icons` leaves the community button without one.
    if (!render_world) {
        return;
    }
    // The format has to be set before the image is moved into the store. The sRGB variant makes
    // the GPU convert the picture's colours to linear when it samples them.
    image->format = render::PixelFormat::Rgba8UnormSrgb;
    image->usage = render::AssetUsage::Both;
    cmds.insert_resource(
        DiscordIcon{render_world.bypass_change_detection().images.add(std::move(*image))});
}

/// Builds the menu in the bottom-right corner with its six buttons.
void spawn_micro_menu(Commands cmds) {
    // NOTE: the UI layer stretches root nodes over the whole surface, so the menu hangs in a
    // clear full-screen layer that lets the pointer through.
    ui::Node layer_node;
    layer_node.width = ui::percent(100);
    layer_node.height = ui::percent(100);
    // The exit tag sits on this layer alone; the menu and its buttons hang below it.
    const Entity layer = cmds.spawn(layer_node, ui::Pickable::ignore(), Name{"micro menu layer"},
                                    DespawnOnExit<InWorld>{InWorld{}})
                             .id();
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.right = ui::px(16);
    // The same offset is added to the lift in `lift_micro_menu`, so a lift of 0 is exactly this
    // position.
    root_node.bottom = ui::px(bottom_offset);
    root_node.padding = ui::UiRect::axes(ui::px(10), ui::px(8));
    root_node.column_gap = ui::px(4);
    root_node.align_items = ui::AlignItems::Center;
    const Entity root = cmds.spawn(root_node, MicroMenu{}, Backdrop{22.0f}, Name{"micro menu"},
                                   KeepsColumnsClear{})
                            .set_parent(layer)
                            .id();
    // The label table sets how many buttons there are, and each index is cast to a kind, so the
    // table and the enumeration must agree in length and order.
    for (std::uint8_t code = 0; code < micro_labels.size(); ++code) {
        const auto kind = static_cast<MicroButton>(code);
        ui::Node node;
        node.width = ui::px(34);
        node.height = ui::px(34);
        node.border = ui::UiRect::all(ui::px(1));
        // The kind is stored as a component for the update systems to read. `IconPending` marks
        // the empty image for `fill_micro_icons`.
        EntityCommands button =
            cmds.spawn(node, ui::ImageNode{}, ui::BorderColor::all(lobby_look::bronze), UiButton{},
                       micro_tip(kind), ui::RelativeCursorPosition{}, kind, IconPending{});
        button.set_parent(root);
        // A kind needs a case here for its click to do anything; the switch has no default.
        switch (kind) {
            case MicroButton::Sheet:
                button.observe([](Trigger<Clicked>, Commands queue) {
                    queue.run_system_cached(micro_menu::press_sheet);
                });
                break;
            case MicroButton::Social:
                button.observe(press_social);
                break;
            case MicroButton::History:
                button.observe([](Trigger<Clicked>, Commands queue) {
                    queue.run_system_cached(scoreboard::history::toggle);
                });
                break;
            case MicroButton::Support:
            case MicroButton::Community:
                // `kind` is captured by value because the click comes long after this loop's
                // variable is gone. One handler thus serves both link buttons.
                button.observe([kind](Trigger<Clicked>, OptRes<base::Browser> browser) {
                    press_micro_link(kind, as_pointer(browser));
                });
                break;
            case MicroButton::GameMenu:
                button.observe([](Trigger<Clicked>, Commands queue) {
                    queue.run_system_cached(menu::toggle_menu);
                });
                break;
        }
    }
}

/// Puts each button's icon in once its art has come; a missing icon is told once the
/// manifest is known to lack it.
void fill_micro_icons(Query<Entity, const MicroButton&, ui::ImageNode&, With<IconPending>> buttons,
                      ResMut<Icons> icons, OptRes<IconSource> source, OptRes<DiscordIcon> discord,
                      Commands cmds) {
    // NOTE: the cache only keeps what it answered; nobody watches it for changes.
    Icons& cache = icons.bypass_change_detection();
    for (auto [entity, kind, image] : buttons) {
        // This icon comes from the program, not from the game's assets. Decoding is tried at
        // startup and not again, so the mark is removed even without a picture: waiting longer
        // would bring nothing.
        if (kind == MicroButton::Community) {
            if (discord) {
                image->image = discord.get().image;
            }
            cmds.entity(entity).remove<IconPending>();
            continue;
        }
        const std::string_view path = micro_icons[static_cast<std::size_t>(kind)];
        const ImageAnswer answer = load_cached_image(cache, as_pointer(source), path);
        // The button keeps `IconPending` and is asked about again in the next update. Both other
        // answers are final and remove the mark, which is why the warning below comes once per
        // spawned button.
        if (answer.state == ArtState::Waiting) {
            continue;
        }
        if (answer.state == ArtState::Ready) {
            image->image = answer.image;
        } else {
            log::warn("lobby", "the assets have no {}", path);
        }
        cmds.entity(entity).remove<IconPending>();
    }
}

/// Greys the buttons whose panels can't open now, with the reason as their tooltip.
void update_micro_buttons(Query<const MicroButton&, UiButton&, Tip&> buttons,
                          OptRes<Roster> roster, Res<Editing> editing,
                          Res<State<AppState>> state) {
    for (auto [kind, button, tip] : buttons) {
        const std::optional<std::string_view> refusal =
            micro_refusal(kind, as_pointer(roster), editing.get().place, state->get());
        // Compared first, so a button whose state stays the same isn't written to in each update.
        if (button.get().disabled != refusal) {
            button->disabled = refusal;
        }
        // The usual tooltip is rebuilt whenever there is no refusal, so it returns by itself once
        // the reason has passed.
        tip.set_if_neq(refusal ? Tip{tip::Plain{*refusal}} : micro_tip(kind));
    }
}

/// Lights the border of each button whose panel is open.
void light_micro_buttons(Query<const MicroButton&, ui::BorderColor&> buttons, OptRes<Roster> roster,
                         OptRes<Settings> settings, OptRes<scoreboard::HistoryWindow> history,
                         OptRes<toolkit::menu::MenuState> menu, Res<State<AppState>> state) {
    for (auto [kind, border] : buttons) {
        bool is_lit = false;
        switch (kind) {
            case MicroButton::Sheet:
                is_lit = has_chosen_hero(as_pointer(roster)) && roster.get().sheet_open;
                break;
            case MicroButton::Social:
                // `social_closed` is a setting and says nothing about where the player is, so the
                // state is tested too; otherwise the button would be lit outside town.
                is_lit = state->get() == AppState::Town && settings &&
                         !settings.get().interface.social_closed;
                break;
            case MicroButton::History:
                is_lit = history && history.get().is_open;
                break;
            case MicroButton::GameMenu:
                is_lit = menu && menu.get().open;
                break;
            case MicroButton::Support:
            // The link buttons have no panel that could be open, so their borders stay bronze.
            case MicroButton::Community:
                break;
        }
        border.set_if_neq(ui::BorderColor::all(is_lit ? lit_gold : lobby_look::bronze));
    }
}

/// Raises the menu above a visible bottom bar that would cover it; changes of half a logical
/// pixel or less are ignored.
void lift_micro_menu(Query<MicroMenu&, ui::Node&, const ui::ComputedNode&> menus,
                     Query<const ui::ComputedNode&, With<BottomBar>> bars) {
    std::vector<ui::Rect> shown;
    for (const ui::ComputedNode& bar : bars) {
        if (bar.is_visible) {
            shown.push_back(bar.rect());
        }
    }
    for (auto [menu, node, computed] : menus) {
        // A node of zero size has no usable rectangle yet, for instance before its first layout;
        // it is left for a later update.
        if (computed.size == glm::vec2(0.0f)) {
            continue;
        }
        const float lift =
            micro_menu_lift(computed.rect(), menu.get().lift, computed.inverse_scale_factor, shown);
        // `lift` and `bottom` must change together: the next update subtracts the stored lift to
        // find the resting place, so changing one alone would shift that place. The threshold
        // keeps small rounding differences in the layout from moving the menu again and again.
        if (std::abs(lift - menu.get().lift) > 0.5f) {
            menu->lift = lift;
            node->bottom = ui::px(lift + bottom_offset);
        }
    }
}

/// Raises the bottom edge of the nodes kept clear of the menu by the menu's lift; the heroes
/// panel then ends above a raised menu and scrolls its list.
void keep_clear_of_micro_menu(Query<const MicroMenu&> menus,
                              Query<const ClearOfMicroMenu&, ui::Node&> above) {
    // Starts at 0, so without a menu the nodes go back to their own distance.
    float lift = 0.0f;
    for (const MicroMenu& menu : menus) {
        lift = std::max(lift, menu.lift);
    }
    for (auto [clear, node] : above) {
        // Computed from the node's own `bottom` value in `ClearOfMicroMenu`, not from its present
        // position, so lifts don't add up: 60 with a lift of 34 gives 94 however often this runs.
        const ui::Val bottom = ui::px(clear.bottom + lift);
        if (node.get().bottom != bottom) {
            node->bottom = bottom;
        }
    }
}

void press_micro_link(MicroButton kind, const base::Browser* browser) {
    // Any kind other than `Support` opens the community link, so call this for the two link
    // buttons alone.
    base::open_link(browser, kind == MicroButton::Support ? donation_link : community_link);
}

}  // namespace

}  // namespace vornhall::play
