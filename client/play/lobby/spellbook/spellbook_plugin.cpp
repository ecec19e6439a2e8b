// The spellbook's plugin, its hero and match following, the town bar mirror and the bar rules
// (loading, adopting, refitting and placing).

#include <algorithm>
#include <utility>

#include "engine/app/state.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/bar_state.hpp"
#include "client/play/hotbar/hotbar.hpp"
#include "client/play/shared/input_systems.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/spellbook/spellbook_internal.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/window.hpp"
#include "content/pack/lookups.hpp"
#include "content/talents/build_queries.hpp"
#include "session/requests.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;

namespace spellbook_systems {
namespace {

/// The first roster hero of the selected class; null without one.
const account::Character* selected_hero(const Roster& roster);
/// Whether the hero shown is the one played in a match's warm-up.
bool is_played_in_warm_up(const Editing& editing, const PlayingAs& playing,
                          const std::optional<std::string>& hero);
/// Whether nothing of the player's holds the bar still: no edit, save, held spell or ghost.
bool is_bar_idle(const Spellbook& book);
/// The hero's saved bar; empty without a hero or pack.
std::vector<content::SpellId> saved_bar(const content::Pack* pack, const account::Character* hero);

}  // namespace
}  // namespace spellbook_systems

// Registers the spellbook's systems and the order they depend on. Following the hero comes first
// in the chain: it parks the unsaved bar of a hero just left in `deferred`, where `save_spellbook`
// can pick it up in the same frame. Refitting comes before the mirror and the page, so both show
// the fitted bar.
void SpellbookPlugin::build(App& app) const {
    using namespace spellbook_systems;
    // A `Spellbook` that is already in the world is kept, with its bar and pending edits.
    if (!app.world().has_resource<Spellbook>()) {
        app.world().insert_resource(Spellbook{});
    }
    app.init_resource<TownBar>();
    app.add_observer(mark_bar_slot);
    app.add_systems(OnEnter{InWorld{}}, spawn_ghost)
        .add_systems(OnExit{InWorld{}}, clear_town_bar);
    app.add_systems(Update, chain(follow_spellbook_hero, save_spellbook, fit_and_send_bar,
                                  mirror_town_bar, show_spellbook_page, show_status_line,
                                  move_ghost)
                                .run_if(state_exists<InWorld>())
                                .after(RosterSet::Roster)
                                .in_set(PlaySet::Session));
    // NOTE: before the window keys and the world's Escape, so an Escape that lets go of a
    // held spell neither closes the sheet nor opens the game menu.
    app.add_systems(Update, system(cancel_held_spell)
                                .run_if(state_exists<InWorld>())
                                .before(WindowSet::Keys)
                                .in_set(PlaySet::Input));
    app.add_systems(Update, system(keep_placing_press_off_the_bar)
                                .run_if(state_exists<InWorld>())
                                .before(InputSystems::ActionKeys)
                                .in_set(PlaySet::Input));
}

// --- Bar rules ---

std::optional<content::ResolvedBuild> loadout_of_build(const content::Pack& pack,
                                                       content::ClassId class_id,
                                                       const std::optional<SpecPart>& spec) {
    // Without a spec the class alone decides the loadout. `class_id` matters only on this path,
    // since `apply_build` works from the spec.
    if (!spec) {
        return content::build_loadout(pack, true, class_id);
    }
    std::expected<content::ResolvedBuild, content::BuildError> applied =
        content::apply_build(pack, content_spec(*spec));
    // The build error is dropped here and callers see only an empty result: `fit_and_send_bar`
    // then skips the refit, and the page keeps what it already shows.
    if (!applied) {
        return std::nullopt;
    }
    return std::move(*applied);
}

// Takes the match's bar as the shown one. `sent_bar` is set along with it, so `fit_and_send_bar`
// does not send the same bar straight back, and `dirty` stays untouched, so adopting a bar starts
// no save to the account.
void adopt_match_bar(Spellbook& book, std::span<const content::SpellId> seated,
                     std::span<const content::SpellId> saved) {
    // The comparison includes order, so the same spells in other slots count as different. A
    // failure already on display keeps its own text.
    if (!std::ranges::equal(seated, saved) &&
        !std::holds_alternative<save_status::Failed>(book.status)) {
        book.status = save_status::Failed{std::string(match_kept_bar_text)};
    }
    book.bar.assign(seated.begin(), seated.end());
    book.sent_bar = book.bar;
}

// Fits the bar to a new loadout, naming the newly gained spells as preferred. With old spells {1,
// 2, 3} and a new spellbook {1, 2, 4}, `preferred` is {4}, while the current bar goes in as the
// wanted slots. `dirty` is not set, so a refit by itself starts no save.
void refit_bar(Spellbook& book, std::span<const content::SpellId> old_spells,
               const content::ResolvedBuild& loadout) {
    std::vector<content::SpellId> preferred;
    for (const content::SpellId spell : loadout.spellbook) {
        if (std::ranges::find(old_spells, spell) == old_spells.end()) {
            preferred.push_back(spell);
        }
    }
    const std::vector<std::optional<content::SpellId>> slots(book.bar.begin(), book.bar.end());
    std::vector<content::SpellId> fitted = content::arrange_loadout(loadout, slots, preferred);
    if (fitted != book.bar) {
        book.bar = std::move(fitted);
    }
}

// Changes the bar in place and returns whether anything changed; the bar's length stays the same.
// Two slots swap. A book spell and a slot work in either direction: the spell goes into the slot
// whichever of the two was dragged. With the bar {5, 6, 7}, spell 9 on slot 0 gives {9, 6, 7},
// while spell 7 on slot 0 gives {7, 6, 5}.
bool place_spell(std::vector<content::SpellId>& bar, const Place& from, const Place& to) {
    const bool from_slot = from.kind == Place::Kind::Slot;
    const bool to_slot = to.kind == Place::Kind::Slot;
    if (from_slot && to_slot) {
        // A bar can be shorter than the row of slot frames, so a slot past its end is refused
        // rather than filled.
        if (from.slot == to.slot || from.slot >= bar.size() || to.slot >= bar.size()) {
            return false;
        }
        std::swap(bar[from.slot], bar[to.slot]);
        return true;
    }
    // Two slots were handled above, so equal flags here mean that neither place is a slot.
    if (from_slot == to_slot) {
        return false;
    }
    const content::SpellId spell = from_slot ? to.spell : from.spell;
    const std::size_t slot = from_slot ? from.slot : to.slot;
    if (slot >= bar.size() || bar[slot] == spell) {
        return false;
    }
    // A spell already on the bar trades places with the slot's old spell, which keeps it from
    // appearing twice. This has to happen before the slot is overwritten: afterwards the old spell
    // would be lost and the search could find the target slot itself.
    if (const auto other = std::ranges::find(bar, spell); other != bar.end()) {
        *other = bar[slot];
    }
    bar[slot] = spell;
    return true;
}

void drop_held_spell(Spellbook& book, const Place& to, ecs::Duration now) {
    book.dropped = false;
    if (!book.held) {
        return;
    }
    // Copied out because the reset below destroys the held place.
    const Place from = *book.held;
    book.held.reset();
    book.ghost.reset();
    // Set even when the drop changes nothing, since the press that made it must still be kept from
    // the bar.
    book.dropped = true;
    if (place_spell(book.bar, from, to)) {
        // Each drop that changes the bar restarts the quiet delay, so several quick edits end up
        // in one save.
        book.dirty = true;
        book.changed_at = now;
    }
}

ui::Color status_colour(const SaveStatus& status) {
    return std::holds_alternative<save_status::Failed>(status) ? spellbook_look::failure_text
                                                               : spellbook_look::status_text;
}

namespace spellbook_systems {

void follow_spellbook_hero(Res<Editing> editing, Res<PlayingAs> playing, Res<Roster> roster,
                           Res<Content> content, ResMut<Spellbook> book,
                           NonSend<online::NetState> net) {
    const content::Pack* pack = content->pack.get();
    const account::Character* hero = selected_hero(roster.get());
    // Reads go through this view and writes through `book`, so a frame that changes nothing does
    // not flag the spellbook as changed. It refers to the same object, so the resets below are
    // visible in it.
    const Spellbook& now = book.get();
    if (now.held && (hero == nullptr || !roster->sheet_open)) {
        book->held.reset();
        book->ghost.reset();
        book->dropped = false;
    }
    const std::optional<std::string> wanted =
        hero != nullptr ? std::optional(hero->class_name) : std::nullopt;
    // Having no hero selected counts as a switch too, and leaves an empty bar.
    if (wanted != now.hero) {
        Spellbook& state = *book;
        // Must run before `hero` and `bar` are replaced. A running save is left alone:
        // `saving_hero` tells its answer apart from the hero now shown.
        if (state.dirty && state.hero) {
            state.deferred = DeferredBar{*state.hero, state.bar};
        }
        state.dirty = false;
        state.dropped = false;
        state.changed_at.reset();
        state.ghost.reset();
        state.held.reset();
        state.status = save_status::Blank{};
        state.hero = wanted;
        state.bar = saved_bar(pack, hero);
        // What was just loaded counts as already sent, so merely selecting a hero sends nothing.
        state.sent_bar = state.bar;
        state.sent_spec_part =
            hero != nullptr && pack != nullptr ? resolve_saved_build(*pack, *hero) : std::nullopt;
        return;
    }
    if (is_played_in_warm_up(*editing, *playing, now.hero)) {
        const session::GameSession* live = online::live_session(*net);
        const std::vector<content::SpellId>* seated = live ? seated_bar(*live) : nullptr;
        const Roster& held = roster.get();
        // The seated bar is adopted only when nothing local is pending. While a build sent by
        // `fit_and_send_bar` is still counted in `builds_in_flight`, the seated bar may predate it
        // and would undo the player's edit.
        if (seated != nullptr && !seated->empty() && held.build_checked &&
            held.builds_in_flight == 0 && !held.resend && is_bar_idle(now) &&
            *seated != now.bar) {
            adopt_match_bar(*book, *seated, saved_bar(pack, hero));
        }
        // In the warm-up the match decides the bar, so the saved one is not reloaded below.
        return;
    }
    if (hero == nullptr || !is_bar_idle(now) || !roster.is_changed()) {
        return;
    }
    std::vector<content::SpellId> saved = saved_bar(pack, hero);
    // Compared first, so an equal bar does not flag the spellbook as changed.
    if (saved != now.bar) {
        book->bar = std::move(saved);
    }
}

void fit_and_send_bar(Res<Editing> editing, Res<PlayingAs> playing, ResMut<Spellbook> book,
                      ResMut<Roster> roster, Res<Content> content,
                      NonSendMut<online::NetState> net) {
    const account::Character* hero = selected_hero(roster.get());
    const Spellbook& now = book.get();
    const content::Pack* pack = content->pack.get();
    // Waits until a drag is over and the spellbook has caught up with the selected hero, so one
    // hero's bar is never recorded with another's build.
    if (hero == nullptr || pack == nullptr || now.hero != hero->class_name || now.held ||
        now.ghost || now.bar.empty()) {
        return;
    }
    const std::optional<SpecPart> build = resolve_saved_build(*pack, *hero);
    if (now.bar == now.sent_bar && same_spec_part(build, now.sent_spec_part)) {
        return;
    }
    const bool is_played = is_played_in_warm_up(*editing, *playing, now.hero);
    Spellbook& state = *book;
    // `sent_spec_part` still holds the previous build here; comparing its loadout with the new one
    // shows which spells were gained. If either loadout fails, the bar is sent as it stands.
    if (is_played && !same_spec_part(build, state.sent_spec_part)) {
        if (const std::optional<content::ClassId> class_id =
                content::find_class_by_name(*pack, hero->class_name)) {
            const std::optional<content::ResolvedBuild> before =
                loadout_of_build(*pack, *class_id, state.sent_spec_part);
            const std::optional<content::ResolvedBuild> after =
                loadout_of_build(*pack, *class_id, build);
            if (before && after) {
                refit_bar(state, before->spellbook, *after);
            }
        }
    }
    // Taken after the refit, so that the server and `sent_bar` get the fitted bar.
    std::vector<content::SpellId> copy = state.bar;
    if (is_played) {
        // Looking for a live session is not flagged as a change of the net state; only an actual
        // send is.
        if (session::GameSession* live = online::live_session(net.bypass_change_detection())) {
            session::send_hero_build(*live, protocol::client::SetHeroBuild{build, copy});
            net.set_changed();
            roster->builds_in_flight += 1;
        }
    }
    // Recorded even when nothing was sent, so a change made outside the warm-up is not sent later
    // merely because one begins.
    state.sent_bar = std::move(copy);
    state.sent_spec_part = build;
}

void mirror_town_bar(Res<Spellbook> book, Res<PlayingAs> playing, Res<Editing> editing,
                     ResMut<TownBar> town) {
    const Spellbook& now = book.get();
    const bool is_shown = editing->place != EditPlace::Nowhere && now.hero &&
                          playing->class_name && *now.hero == *playing->class_name &&
                          !now.bar.empty();
    TownBar wanted;
    if (is_shown) {
        wanted.spells = now.bar;
    }
    // Writing only on a difference spares the systems that react to `TownBar` a change every
    // frame.
    town.set_if_neq(std::move(wanted));
}

void clear_town_bar(ResMut<TownBar> town) { town.set_if_neq(TownBar{}); }

namespace {

const account::Character* selected_hero(const Roster& roster) {
    return roster.selected ? find_hero(roster.heroes, *roster.selected) : nullptr;
}

bool is_played_in_warm_up(const Editing& editing, const PlayingAs& playing,
                          const std::optional<std::string>& hero) {
    return editing.place == EditPlace::WarmUp && playing.class_name == hero;
}

// `dirty` alone would not do: `save_spellbook` clears it when the call starts, and from then until
// the answer only `save_call` shows that the edit is unsettled.
bool is_bar_idle(const Spellbook& book) {
    return !book.dirty && !book.save_call && !book.held && !book.ghost;
}

std::vector<content::SpellId> saved_bar(const content::Pack* pack, const account::Character* hero) {
    // The empty bar returned here is also what `fit_and_send_bar` and `mirror_town_bar` treat as
    // nothing to send or show.
    if (pack == nullptr || hero == nullptr) {
        return {};
    }
    return spell_ids_by_name(*pack, hero->loadout);
}

}  // namespace
}  // namespace spellbook_systems
}  // namespace vornhall::play
