// The NPC dialog window: built once per talk near the top of the screen with the NPC's name,
// portrait badge, title, greeting, role page and action row, and gone when the talk ends or
// turns to another NPC. The practice master opens the practice window instead.

#include <array>
#include <string_view>
#include <utility>

#include "engine/core/unicode.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/base/states.hpp"
#include "client/play/lobby/leaderboard.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/npcs/npcs_internal.hpp"
#include "client/play/lobby/practice.hpp"
#include "client/play/lobby/spectate.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/shared/account_actions.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using content::scenery::NpcRole;

namespace {

namespace look {
// The light text colours here (title, queued_line, caption) are for text straight on this
// near-black panel; ink is dark because it is drawn on the parchment. Changing either background
// means checking the text colours that go with it.
inline constexpr ui::Color panel = ui::srgba(0.035f, 0.035f, 0.045f, 1.0f);
inline constexpr ui::Color title = ui::srgba(0.96f, 0.91f, 0.78f, 1.0f);
inline constexpr ui::Color greeting_border = ui::srgba(0.28f, 0.20f, 0.08f, 1.0f);
inline constexpr ui::Color ink = ui::srgba(0.20f, 0.13f, 0.05f, 1.0f);
/// Under the parchment art, and its plain look while the art is missing.
inline constexpr ui::Color parchment = ui::srgba(0.80f, 0.70f, 0.52f, 1.0f);
inline constexpr ui::Color queued_line = ui::srgba(0.88f, 0.86f, 0.79f, 1.0f);
inline constexpr ui::Color caption = ui::srgba(0.72f, 0.74f, 0.70f, 1.0f);
inline constexpr ui::Color ring_gold = ui::srgba(0.95f, 0.76f, 0.28f, 1.0f);
inline constexpr ui::Color ring_outline = ui::srgba(0.12f, 0.09f, 0.04f, 1.0f);
}  // namespace look

/// What a role's dialog looks like: its panel's widest width and its default greeting.
struct RoleLook {
    // An upper limit in logical pixels, used as the panel's max_width, so a dialog with little
    // content can be narrower.
    float width = 420.0f;
    // Used only when the NPC's own greeting is missing or blank; if this is empty too, the dialog
    // has no greeting parchment. The view must point at text that outlives the table, as the
    // string literals below do.
    std::string_view greeting;
};

/// The role's look, by role code.
constexpr std::array<RoleLook, 9> role_looks = {{
    {600.0f, "The arena awaits. Pick your fight, and I'll find you foes worthy of it."},
    {420.0f, ""},
    {420.0f, "Coming soon."},
    {660.0f, ""},
    {600.0f, "Hear ye! Here's what's new in the arena."},
    {420.0f, ""},
    {760.0f, ""},
    {480.0f, "Lagging in the browser? The Windows app plays much smoother."},
    {420.0f, ""},
}};

// Looks the role up by its numeric code, so the table's order must follow the codes of NpcRole.
// Codes 0 to 8 pick their own entry; a code of 9 or more falls back to the last entry, 420 wide
// with no greeting, instead of reading past the end.
const RoleLook& role_look(NpcRole role) {
    const auto at = static_cast<std::size_t>(role);
    return at < role_looks.size() ? role_looks[at] : role_looks.back();
}

// Declared ahead because show_npc_dialog sits above the definitions and the builders call one
// another.
void spawn_dialog_window(Commands& cmds, Entity npc_entity, const TownNpc& npc,
                         bool has_download_link, bool is_guest);
void spawn_action_row(Commands& cmds, Entity panel, NpcRole role, bool has_download_link,
                      bool is_guest);
void spawn_battle_actions(Commands& cmds, Entity row);
/// A carved button under `parent` whose click runs the one-shot `action`.
template <class F>
Entity spawn_action_button(Commands& cmds, Entity parent, std::string_view label, F action,
                           float font_size = 16.0f);
/// A centred shadowed caption under a join button.
EntityCommands spawn_caption(Commands& cmds, Entity parent, std::string_view text);

}  // namespace

// --- Badge ---

void spawn_gold_frame(Entity parent, Commands& cmds, std::string portrait) {
    // The ring is positioned absolutely so that it takes no row in the parent's column. The
    // negative offsets hang it over the parent's top-left corner: 64 wide from -19.2, it ends 44.8
    // pixels inside the left edge, and from -22.4 it ends 41.6 below the top.
    ui::Node ring_node;
    ring_node.position_type = ui::PositionType::Absolute;
    ring_node.left = ui::px(-19.2f);
    ring_node.top = ui::px(-22.4f);
    ring_node.width = ui::px(64);
    ring_node.height = ui::px(64);
    ring_node.border = ui::UiRect::all(ui::px(4));
    const Entity ring =
        cmds.spawn(ring_node, ui::BorderColor::all(look::ring_gold),
                   ui::BorderRadius::all(ui::percent(50)), ui::BackgroundColor{ui::black},
                   ui::Outline{ui::px(2), ui::px(0), look::ring_outline}, ui::ZIndex{5},
                   ui::Pickable::ignore(), Name{"portrait badge"})
            .set_parent(parent)
            .id();
    ui::Node picture_node;
    picture_node.width = ui::percent(100);
    picture_node.height = ui::percent(100);
    // NOTE: a clear background keeps a missing portrait's plain look the ring's black disc.
    const Entity picture =
        cmds.spawn(picture_node, ui::BorderRadius::all(ui::percent(50)),
                   ui::BackgroundColor{ui::transparent}, ui::Pickable::ignore())
            .set_parent(ring)
            .id();
    // NOTE: the badge draws the portrait far smaller than its art, so its skin is sharp: the
    // badge shows a copy made at its size. The path is content's, so it is kept for the skin.
    cmds.queue([picture, portrait = std::move(portrait)](World& world) {
        // The command runs later, when the queue is applied, and the picture may have been
        // despawned by then; inserting is skipped in that case.
        if (!world.is_alive(picture)) {
            return;
        }
        // The skin gets a view of the path, while the string captured here goes away with the
        // command. The view must therefore come from the kept copy in SkinArts and not from
        // `portrait` itself.
        const std::string_view art = keep_art(world.init_resource<SkinArts>(), portrait);
        world.insert(picture,
                     Skin{art, std::nullopt, SkinMode::Stretch, 0.0f, 0.0f, ui::white, true});
    });
}

// A strip across the whole window, 140 pixels from the top, which centres its single panel
// whatever the panel's width. It covers the space beside the panel too, so the dialog spawns it
// with picking ignored.
ui::Node town_dialog_root_node() {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(0);
    node.top = ui::px(140);
    node.width = ui::percent(100);
    node.justify_content = ui::JustifyContent::Center;
    // NOTE: the panel takes its content's height, not the rest of the screen's.
    node.align_items = ui::AlignItems::Start;
    return node;
}

// Builds the box and its centred text as a child, and returns the box. The text is copied into the
// node, so `text` needs to live only for the call. The background colour and border are set along
// with the art, so the box stays readable without it.
Entity spawn_parchment(Commands& cmds, Entity parent, std::string_view text, std::string name) {
    ui::Node box_node;
    box_node.width = ui::percent(100);
    box_node.padding = ui::UiRect::axes(ui::px(18), ui::px(12));
    box_node.border = ui::UiRect::all(ui::px(1));
    box_node.justify_content = ui::JustifyContent::Center;
    Skin parchment;
    parchment.art = greeting_art;
    // The part of the art that is drawn: 300 by 336 from its top-left corner.
    parchment.rect = ui::Rect{glm::vec2(0.0f, 0.0f), glm::vec2(300.0f, 336.0f)};
    const Entity box = cmds.spawn(box_node, parchment, ui::BackgroundColor{look::parchment},
                                  ui::BorderColor::all(look::greeting_border),
                                  Name{std::move(name)})
                           .set_parent(parent)
                           .id();
    cmds.spawn(ui::Text{std::string(text)}, ui::TextFont{{}, 15.0f, ui::FontWeight::Normal},
               ui::TextColor{look::ink},
               ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary})
        .set_parent(box);
    return box;
}

namespace npcs {

// Brings the open dialog in line with the current talk. A dialog already belonging to the NPC
// talked to ends the run at once, which is what makes the window be built once per talk; otherwise
// the old one is removed and a new one is built from the NPC's role.
void show_npc_dialog(Res<Talking> talking, OptRes<base::DownloadOffer> offer,
                     OptRes<account::Session> session, Query<const TownNpc&> npcs,
                     Query<Entity, const NpcDialog&> dialogs, Commands cmds) {
    const std::optional<Entity> talking_to = talking->talking_to;
    // With no talk, `talking_to` is empty and equals no dialog's NPC, so every dialog is removed.
    // Despawning goes through the command queue, so the query is not changed while it is being
    // walked.
    for (auto [entity, dialog] : dialogs) {
        if (talking_to == dialog.npc) {
            return;
        }
        cmds.entity(entity).despawn();
        // Queued for every dialog removed, whatever its role, because the practice window is not a
        // child of the dialog entity. It is queued before any open_for below, so moving from one
        // practice master to another closes the old window before the new one opens.
        cmds.run_system_cached(practice::close_hosted);
    }
    if (!talking_to) {
        return;
    }
    // The talk may name an entity that no longer has a TownNpc; then no dialog is made.
    Maybe<const TownNpc&> found = npcs.get(*talking_to);
    if (!found) {
        return;
    }
    const TownNpc& npc = *found;
    // The leaderboard and spectate roles run their opening system and then go on to the shared
    // window, so those systems are queued ahead of the window's own spawns.
    switch (npc.npc.role) {
    case NpcRole::Leaderboard:
        cmds.run_system_cached(leaderboard::open);
        break;
    case NpcRole::Spectate:
        cmds.run_system_cached(spectate::open);
        break;
    case NpcRole::PracticeMaster:
        cmds.run_system_cached_with(practice::open_for,
                                    PracticeHost{npc.npc.name, npc.npc.title, npc.npc.portrait});
        // An entity with no window of its own, standing for the practice window. It lets the next
        // run see that this talk is already shown, and its removal at the end of the talk is what
        // closes the practice window. Without it open_for would be queued on each run.
        cmds.spawn(NpcDialog{*talking_to}, DespawnOnExit<AppState>{AppState::Town});
        return;
    default:
        break;
    }
    // A guest is a session whose account has no email. With no session at all this is false, so
    // nobody is offered to save progress before there is an account.
    const bool is_guest = session && !session->account.email.has_value();
    spawn_dialog_window(cmds, *talking_to, npc, offer && !offer->address.empty(),
                        is_guest);
}

}  // namespace npcs

namespace {

// Builds the window from top to bottom: the panel is a column, so the order of the spawns below is
// the order on screen. The root carries NpcDialog, and everything else hangs under it, so
// despawning the root is enough to remove the window.
void spawn_dialog_window(Commands& cmds, Entity npc_entity, const TownNpc& npc,
                         bool has_download_link, bool is_guest) {
    const NpcRole role = npc.npc.role;
    const RoleLook& shape = role_look(role);

    const Entity root = cmds.spawn(town_dialog_root_node(), ui::GlobalZIndex{30},
                                   ui::Pickable::ignore(), NpcDialog{npc_entity},
                                   DespawnOnExit<AppState>{AppState::Town}, Name{"npc dialog"})
                            .id();

    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.align_items = ui::AlignItems::Center;
    panel_node.max_width = ui::px(shape.width);
    panel_node.padding = ui::UiRect{ui::px(24), ui::px(24), ui::px(30), ui::px(18)};
    panel_node.row_gap = ui::px(10);
    // NOTE: the labels over the world give way to the page, as to the game menu's panel,
    // rather than lie cut under its edge.
    const Entity panel =
        cmds.spawn(panel_node, ui::BackgroundColor{look::panel}, Backdrop{30.0f},
                   Appear::scale(0.97f, 0.12f, 0.08f), KeepsPlatesClear{}, Name{"npc dialog panel"})
            .set_parent(root)
            .id();

    // The click runs close_dialog as a system instead of despawning the window here.
    cmds.entity(spawn_close_button(cmds, panel, "close npc dialog"))
        .observe([](Trigger<Clicked>, Commands queue) { queue.run_system_cached(close_dialog); });
    spawn_dialog_frame(ChildSpawner{panel, cmds}, npc.npc.name);
    if (npc.npc.portrait) {
        spawn_gold_frame(panel, cmds, *npc.npc.portrait);
    }
    // Trimmed first, so a title of spaces alone adds no empty row to the column.
    const std::string_view title = trim_white_space(npc.npc.title);
    if (!title.empty()) {
        spawn_label(cmds, panel, title, 13.0f, look::title);
    }
    // The NPC's own greeting wins, then the role's default, then none. For example, a greeting of
    // "  " on a role with code 0 trims to nothing and shows "The arena awaits..." instead.
    std::string_view greeting =
        npc.npc.greeting ? trim_white_space(*npc.npc.greeting) : std::string_view{};
    if (greeting.empty()) {
        greeting = shape.greeting;
    }
    if (!greeting.empty()) {
        spawn_parchment(cmds, panel, greeting, "npc greeting");
    }
    // The role's page is filled before the action row is spawned, which keeps the buttons at the
    // bottom of the panel.
    fill_npc_dialog(panel, cmds, role, has_download_link, is_guest);
    spawn_action_row(cmds, panel, role, has_download_link, is_guest);
}

// The row is spawned for every role and stays empty for those without a case. Children of
// different heights line up at their tops.
void spawn_action_row(Commands& cmds, Entity panel, NpcRole role, bool has_download_link,
                      bool is_guest) {
    ui::Node row_node;
    row_node.column_gap = ui::px(20);
    row_node.align_items = ui::AlignItems::Start;
    const Entity row = cmds.spawn(row_node, Name{"npc actions"}).set_parent(panel).id();
    switch (role) {
    case NpcRole::Battlemaster:
        spawn_battle_actions(cmds, row);
        break;
    case NpcRole::Leaderboard:
        spawn_action_button(cmds, row, "Recent Matches", scoreboard::history::open);
        break;
    case NpcRole::Download:
        // Both buttons depend on the download link: a guest without one gets neither, and "Save
        // Progress" appears only beside the download.
        if (has_download_link) {
            spawn_action_button(cmds, row, "Download for Windows", download);
            if (is_guest) {
                spawn_action_button(cmds, row, "Save Progress", save_guest);
            }
        }
        break;
    default:
        break;
    }
}

// Spawns the queued column and both join columns together, once. The components put on them
// (QueuedColumn, JoinColumn, QueuedLine and the label ones) let systems find the nodes later,
// since their entities are not returned.
void spawn_battle_actions(Commands& cmds, Entity row) {
    ui::Node queued_node;
    // Starts hidden and takes no room in the row, so at first only the two join columns show: 250
    // + 20 + 250 = 520 pixels wide.
    queued_node.display = ui::Display::None;
    queued_node.flex_direction = ui::FlexDirection::Column;
    queued_node.align_items = ui::AlignItems::Center;
    queued_node.row_gap = ui::px(8);
    const Entity queued = cmds.spawn(queued_node, QueuedColumn{}).set_parent(row).id();
    // The text starts empty and is tagged so that it can be found and filled in.
    spawn_label(cmds, queued, "", 15.0f, look::queued_line).insert(QueuedLine{});
    cmds.entity(spawn_text_button(queued, cmds, "Leave Queue", 17.0f)).insert(LeaveLabel{});

    // Rated comes first and so stands on the left.
    for (const bool rated : {true, false}) {
        ui::Node column_node;
        column_node.width = ui::px(250);
        column_node.flex_direction = ui::FlexDirection::Column;
        column_node.align_items = ui::AlignItems::Stretch;
        column_node.row_gap = ui::px(5);
        const Entity column = cmds.spawn(column_node, JoinColumn{rated}).set_parent(row).id();
        if (rated) {
            cmds.entity(spawn_text_button(column, cmds, "Join Rated", 17.0f))
                .insert(EnterLabel::Rated);
            spawn_caption(cmds, column, "Moves your rating").insert(RatedCaption{});
        } else {
            // spawn_action_button returns the label, not the button, so EnterLabel lands on the
            // text entity.
            const Entity label = spawn_action_button(cmds, column, "Join Unrated",
                                                     enter_zizor<false>, 17.0f);
            cmds.entity(label).insert(EnterLabel::Unrated);
            spawn_caption(cmds, column, "Leaves your rating be");
        }
    }
}

template <class F>
Entity spawn_action_button(Commands& cmds, Entity parent, std::string_view label, F action,
                           float font_size) {
    const LabelledButton made = spawn_carved_button(cmds, parent, label, font_size);
    // The action is captured by value because the observer runs on clicks long after this call has
    // returned.
    cmds.entity(made.button).observe([action](Trigger<Clicked>, Commands queue) {
        queue.run_system_cached(action);
    });
    return made.label;
}

// Returns the commands of the new label so that callers can add their own components, as the rated
// caption does. Long captions wrap between words within the column.
EntityCommands spawn_caption(Commands& cmds, Entity parent, std::string_view text) {
    return spawn_label(cmds, parent, text, 11.0f, look::caption)
        .insert(ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary});
}

}  // namespace

}  // namespace vornhall::play
