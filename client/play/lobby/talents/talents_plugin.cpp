/*
 * Runs the talents page as four chained systems over the shared Talents and Roster resources:
 * follow the selected hero, apply a pick, poll and start saves, then redraw the panes. A click
 * only stores a pick; the next run turns it into a roster change or a save. The redraw compares a
 * key of values with the last one built and doesn't look at change flags, so marking a resource as
 * changed doesn't by itself rebuild the page.
 */
#include <utility>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/base/play_set.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/roster/roster_internal.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {

using namespace ecs;

namespace talents_systems {

namespace look {
inline constexpr ui::Color failure_red = ui::srgba(1.0f, 0.35f, 0.30f, 1.0f);
}  // namespace look

/// What the page was last built for.
struct PageKey {
    std::string class_name;
    std::optional<std::string> spec;
    std::vector<std::string> talents;
    SaveStatus status;
    EditPlace place = EditPlace::Nowhere;
    // Whatever the page draws from the hero or the status must be part of this key; otherwise a
    // change to it leaves the old page standing.
    bool operator==(const PageKey&) const = default;
};

struct PageMemory {
    std::optional<PageKey> key;
    /// How many of the grid's icons were still on their way when the page was built.
    std::size_t waiting_icons = 0;
};

void follow_selected_hero(Res<Roster> roster, ResMut<Talents> talents) {
    // Works past change detection because this runs on each update; talents is marked only when
    // the shown hero really changed.
    Talents& state = talents.bypass_change_detection();
    const std::optional<std::string> before = state.shown_hero;
    follow_shown_hero(state, roster.get());
    if (state.shown_hero != before) {
        talents.set_changed();
    }
}

void start_save(Talents& talents, const HeroSaveOrder& order, const base::LaunchOptions& options,
                const account::Session& session) {
    talents.save_call =
        account::save_character(options.server, session, order.class_name, order.body);
}

void apply_talent_pick(ResMut<Talents> talents, ResMut<Roster> roster,
                       OptRes<account::Session> session, OptRes<base::LaunchOptions> options,
                       Res<Editing> editing, Res<RealTime> real) {
    // Looks with get() so that a run without a pick doesn't mark talents as changed; the
    // dereferences below do.
    if (!talents.get().pick) {
        return;
    }
    const bool signed_in = session && options;
    std::optional<HeroSaveOrder> order =
        take_talent_pick(*talents, *roster, real->elapsed, editing->place, signed_in);
    if (order && signed_in) {
        start_save(*talents, *order, options.get(), session.get());
    }
}

void save_talents(ResMut<Talents> talents, ResMut<Roster> roster, OptRes<account::Session> session,
                  OptRes<base::LaunchOptions> options, Res<Editing> editing, Res<RealTime> real) {
    Talents& state = talents.bypass_change_detection();
    if (state.save_call) {
        const SaveOutcome outcome = poll_hero_save(state, roster.bypass_change_detection());
        if (outcome == SaveOutcome::Running) {
            return;
        }
        talents.set_changed();
        // The poll worked past change detection, so the roster is marked by hand, and only for the
        // outcomes that concern it: an answer stored in it, or a failure after which the heroes
        // are fetched again.
        if (outcome == SaveOutcome::Stored || outcome == SaveOutcome::Failed) {
            roster.set_changed();
        }
        if (outcome == SaveOutcome::Failed && session && options) {
            reload_characters(*roster, options->server, session.get());
        }
    }
    // Without a session this system leaves unsaved_hero as it is, so the change can still be sent
    // once there is one.
    if (!session || !options || !state.unsaved_hero) {
        return;
    }
    // The delay counts from the last change: with 0.5 s, changes at 10.0 s and 10.3 s go out as
    // one save, at 10.8 s at the earliest.
    std::optional<HeroSaveOrder> order =
        due_talent_save(state, roster.get(), real->elapsed, editing->place);
    if (state.unsaved_hero || order) {
        talents.set_changed();
    }
    if (order) {
        start_save(*talents, *order, options.get(), session.get());
    }
}

/// Queues one spec's card under the spec pane: a button while in the town.
void spawn_spec_card(Commands& cmds, Entity pane, const content::Spec& spec,
                     content::ClassId class_id, std::size_t index, bool current, bool button) {
    ui::Node node;
    node.width = ui::px(254);
    node.padding = ui::UiRect::axes(ui::px(12), ui::px(8));
    node.border = ui::UiRect::all(ui::px(1));
    node.flex_direction = ui::FlexDirection::Column;
    node.row_gap = ui::px(4);
    // The tooltip's index is capped at 255, since a plain cast would wrap 256 round to 0 and
    // describe another spec.
    EntityCommands card = cmds.spawn(
        node, ui::BackgroundColor{current ? lobby_look::chosen_fill : lobby_look::button_fill},
        ui::BorderColor::all(current ? lobby_look::bronze : lobby_look::muted), Carved{current},
        ui::RelativeCursorPosition{},
        Tip{tip::Spec{class_id, static_cast<std::uint8_t>(std::min<std::size_t>(index, 255))}});
    card.set_parent(pane);
    if (button) {
        // Copies the id, as the observer outlives the spec reference passed in.
        card.insert(UiButton{}).observe([id = spec.id](Trigger<Clicked>, ResMut<Talents> talents) {
            talents->pick = talent_pick::Spec{id};
        });
    }
    spawn_spec_heading(ChildSpawner{card.id(), cmds}, spec);
}

/// Queues a 12 px soft text in a node under `parent`.
EntityCommands spawn_page_line(Commands& cmds, Entity parent, ui::Node node, std::string text,
                               ui::Color colour) {
    const Entity holder = cmds.spawn(std::move(node)).set_parent(parent).id();
    return spawn_label(cmds, holder, text, 12.0f, colour);
}

/// Where the talents' icons come from.
struct TalentArt : ParamGroup {
    OptResMut<Icons> icons;
    OptRes<IconSource> source;
    OptRes<content::visuals::Visuals> visuals;
};

/// The spec and talent panes and their children.
struct TalentPanes : ParamGroup {
    // get_single gives a pane only when exactly one exists, so the page isn't built until the
    // sheet has both.
    Query<Entity, With<SpecPane>> spec_panes;
    Query<Entity, With<TalentPane>> talent_panes;
    Query<const Children&> children;
};

void fill_talents_page(Res<Roster> roster, Res<Talents> talents, Res<Content> content,
                       Res<Editing> editing, TalentArt art, TalentPanes panes,
                       Local<PageMemory> memory, Commands cmds) {
    const account::Character* hero = open_hero(roster.get());
    Maybe<Entity> spec_pane = panes.spec_panes.get_single();
    Maybe<Entity> talent_pane = panes.talent_panes.get_single();
    const std::optional<content::ClassId> found =
        hero != nullptr && content->pack
            ? content::find_class_by_name(*content->pack, hero->class_name)
            : std::nullopt;
    if (hero == nullptr || !spec_pane || !talent_pane || !found) {
        // Forgets the last build, so the page is drawn afresh once the hero and both panes are
        // there again.
        memory->key.reset();
        return;
    }
    const content::ClassId class_id = *found;
    const content::ClassEntry& entry = content->pack->classes[class_id];
    const std::optional<std::size_t> current = hero_spec_index(entry, *hero);
    // NOTE: asking the cache about icons on their way is no change of the cache.
    const TalentIcons sources{art.icons ? &art.icons.bypass_change_detection() : nullptr,
                              as_pointer(art.source), as_pointer(art.visuals), nullptr};
    PageKey key{hero->class_name, hero->spec, hero->talents, talents->status, editing->place};
    // Panes that were spawned again are empty while the key may still match, so the key alone
    // can't prove that the page is drawn.
    const auto has_children = [&](Entity pane) {
        const auto found = panes.children.get(pane);
        return found && !(*found).empty();
    };
    // Nothing to do while the key matches, both panes are filled and no further icon has arrived.
    // Built with 4 icons loading, the page stands while 4 are still loading and is rebuilt at 3.
    // If none were loading, the cache isn't asked at all.
    if (memory->key == key && has_children(*spec_pane) && has_children(*talent_pane) &&
        (memory->waiting_icons == 0 || !current ||
         icons_on_their_way(entry.specs[*current], sources) >= memory->waiting_icons)) {
        return;
    }
    cmds.entity(*spec_pane).despawn_descendants();
    // current may be empty and then equals no index: the town still offers the specs, while other
    // places show no card.
    for (std::size_t at = 0; at < entry.specs.size(); ++at) {
        // NOTE: spec choices are taken only in the town, so only the town offers buttons.
        if (editing->place == EditPlace::Town) {
            spawn_spec_card(cmds, *spec_pane, entry.specs[at], class_id, at, at == current, true);
        } else if (at == current) {
            spawn_spec_card(cmds, *spec_pane, entry.specs[at], class_id, at, true, false);
        }
    }
    cmds.entity(*talent_pane).despawn_descendants();
    memory->waiting_icons = 0;
    if (current) {
        bool missing_icon = false;
        const std::vector<std::string>& chosen = hero->talents;
        spawn_talent_choices(
            ChildSpawner{*talent_pane, cmds},
            [&chosen](std::size_t row, std::size_t, const content::Talent& talent) {
                // A hero with fewer talents than rows has no choice in the rest: with 2 talents,
                // row 2 is past the end and is drawn unchosen.
                return row < chosen.size() && chosen[row] == talent.id;
            },
            *current, entry, class_id, true, sources, missing_icon);
        // Counted only when something is missing. A talent without an icon and with no image
        // loading adds 0, so it doesn't make the page rebuild again and again.
        if (missing_icon) {
            memory->waiting_icons = icons_on_their_way(entry.specs[*current], sources);
        }
    } else {
        ui::Node node;
        node.max_width = ui::px(468);
        spawn_page_line(cmds, *talent_pane, node,
                        fmt::format("The {} has no specs yet.", entry.name),
                        roster_look::soft_text);
    }
    ui::Node status_node;
    // Keeps the line's height while the status text is empty, so the layout doesn't shift when a
    // save starts.
    status_node.min_height = ui::px(16);
    spawn_page_line(cmds, *talent_pane, status_node, save_status_text(talents->status),
                    std::holds_alternative<save_status::Failed>(talents->status)
                        ? look::failure_red
                        : roster_look::soft_text);
    memory->key = std::move(key);
}

}  // namespace talents_systems

void TalentsPlugin::build(App& app) const {
    using namespace talents_systems;
    app.init_resource<Talents>();
    // The order lets a pick, the save it starts and the new status reach the page in one update;
    // with the page first they would show one update late.
    app.add_systems(Update,
                    chain(follow_selected_hero, apply_talent_pick, save_talents, fill_talents_page)
                        .run_if(state_exists<InWorld>())
                        .after(RosterSet::Roster)
                        .in_set(PlaySet::Session));
}

}  // namespace vornhall::play
