/*
 * Keeps the client's roster in step with the hero the server has seated, and sends the player's
 * saved build and title choice to the session. `follow_town_hero` and `check_match_build` both
 * find the hero through `seated_hero` and do nothing without one; both use up `Roster::resend`,
 * the first by choosing the hero again, the second by sending its build. `update_picked_kit` works
 * locally, deriving the selected hero's kit from its saved build whenever the roster or the played
 * kit changes.
 */
#include <utility>
#include <variant>

#include "engine/core/log.hpp"

#include "client/play/lobby/roster/roster_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "content/pack/lookups.hpp"
#include "session/requests.hpp"

namespace vornhall::play::roster_systems {

using namespace ecs;

namespace {

/// The hero the server seated the player with.
struct Seated {
    // Points into the session's world, so a `Seated` must not outlive it; each system makes its
    // own on every run.
    const protocol::HeroSeat* seat = nullptr;
    content::ClassId class_id = 0;
    /// The class's key in the pack.
    std::string_view class_name;
    /// The world's identifier.
    std::uint64_t world = 0;
};

/// The seated hero of a live session: its seat, and the class of the player's unit in the
/// world's roster when the pack has that class; none otherwise.
std::optional<Seated> seated_hero(const session::GameSession* live, const content::Pack* pack) {
    if (live == nullptr || pack == nullptr || !live->match.world || !live->match.roster) {
        return std::nullopt;
    }
    const auto* seat = std::get_if<protocol::HeroSeat>(&live->match.world->seat);
    // The seat can be of another kind than a hero's, and then there is nobody to follow.
    if (seat == nullptr) {
        return std::nullopt;
    }
    for (const protocol::RosterEntry& entry : live->match.roster->units) {
        if (entry.unit != seat->unit) {
            continue;
        }
        const content::ClassEntry* found =
            entry.class_id ? content::find_class(*pack, *entry.class_id) : nullptr;
        // This entry is the player's own unit, so the search ends here even when its class is
        // absent or unknown to the pack.
        if (found == nullptr) {
            return std::nullopt;
        }
        return Seated{seat, *entry.class_id, found->id, live->match.world->world};
    }
    return std::nullopt;
}

/// Points `PlayingAs` at `name`, writing only when it differs.
void play_as(ResMut<PlayingAs>& playing_as, std::string_view name) {
    if (playing_as.get().class_name != name) {
        playing_as->class_name = std::string(name);
    }
}

/// The identity of a kit: the class it was made for and the build applied.
using KitKey = std::pair<std::optional<content::ClassId>, std::optional<content::HeroBuild>>;

// A missing kit gives an empty key, and a kit without a class an empty first half, so neither
// equals a key made for a known class.
KitKey key_of(const content::ResolvedBuild* kit) {
    if (kit == nullptr) {
        return {};
    }
    return {kit->has_class ? std::optional(kit->class_id) : std::nullopt, kit->build};
}

}  // namespace

void follow_town_hero(NonSendMut<online::NetState> net, Res<Content> content,
                      OptRes<account::Session> session, ResMut<Roster> roster,
                      ResMut<PlayingAs> playing_as) {
    // Looking at the network state leaves it unmarked; `set_changed` is called only where
    // something was sent.
    online::NetState& state = net.bypass_change_detection();
    session::GameSession* live = online::live_session(state);
    const std::optional<Seated> seated = seated_hero(live, content->pack.get());
    if (!seated) {
        return;
    }
    const std::string_view name = seated->class_name;
    play_as(playing_as, name);
    // A mark for another hero stays in place until that hero is the seated one.
    if (roster.get().resend == name) {
        roster->resend.reset();
        session::choose_hero(*live, seated->class_id);
        net.set_changed();
    }
    if (const std::optional<AskedHero>& asked = roster.get().asked) {
        // Until the server acts on a choice, the seat still shows the previous hero, and following
        // it would flip the selection back. The wait ends when the asked hero is seated or
        // `choice_patience` has passed; after that the seat wins.
        if (asked->class_name != name && clock_now(state) - asked->at < choice_patience) {
            return;
        }
        roster->asked.reset();
    }
    if (roster.get().selected == name || find_hero(roster.get().heroes, name) == nullptr) {
        return;
    }
    // Without an account session the choice isn't kept on the device, but the selection below
    // still follows the seat.
    if (session) {
        account::keep_selected_hero(account::account_key(session->account), name);
    }
    roster->selected = std::string(name);
}

void check_match_build(MessageReader<online::ServerEvent> events, NonSendMut<online::NetState> net,
                       Res<Content> content, Res<Editing> editing, ResMut<Roster> roster,
                       ResMut<PlayingAs> playing_as) {
    // Counted before the seat is checked, so events that come while no hero is seated are read and
    // dropped.
    std::uint64_t applied = 0;
    for (const online::ServerEvent& message : events.read()) {
        applied += message.event.kind == session::event_kind::seated_hero ? 1 : 0;
    }
    online::NetState& state = net.bypass_change_detection();
    session::GameSession* live = online::live_session(state);
    const std::optional<Seated> seated = seated_hero(live, content->pack.get());
    if (!seated) {
        return;
    }
    const content::Pack& pack = *content->pack;
    const std::string_view name = seated->class_name;
    play_as(playing_as, name);
    if (roster.get().match_serial == seated->world) {
        if (applied > 0 && roster.get().builds_in_flight > 0) {
            // Capped because the counter is unsigned: 2 reports against 1 build in flight must
            // leave 0, not wrap around.
            roster->builds_in_flight -= std::min(applied, roster.get().builds_in_flight);
        }
    } else {
        // A new world means a new match, so counts and checks from the last one no longer apply.
        roster->match_serial = seated->world;
        roster->builds_in_flight = 0;
        roster->build_checked = false;
    }
    const bool in_warm_up = editing->place == EditPlace::WarmUp;
    const Roster& now = roster.get();
    const account::Character* hero = find_hero(now.heroes, name);
    // The check runs once per match and waits for the heroes fetch to end with a filled list,
    // since before that there is no saved build to compare.
    const bool is_due =
        !now.build_checked && in_warm_up && !now.pending_fetch && !now.heroes.empty();
    if (now.selected != name) {
        if (hero != nullptr) {
            roster->selected = std::string(name);
        }
    } else if (!now.resend && !is_due) {
        return;
    }
    std::optional<BuildRecord> to_send;
    if (roster.get().resend) {
        // A moved-from optional still holds a value, so it is reset separately. The mark is used
        // up even when nothing is sent, as when it names another hero or the warm-up is over.
        const std::string resend = std::move(*roster->resend);
        roster->resend.reset();
        if (resend == name && in_warm_up && hero != nullptr) {
            to_send = hero_build_record(pack, *hero);
        }
    }
    if (is_due) {
        // Set before the outcome is known, so a hero that is missing or has an unknown bar spell
        // isn't compared again in this match.
        roster->build_checked = true;
        const std::optional<BuildRecord> saved =
            hero != nullptr ? hero_build_record(pack, *hero) : std::nullopt;
        // A different bar, including the same spells in another order, or a different spec part is
        // enough to send. If `resend` already filled `to_send`, this only replaces it with the
        // same record, and one message goes out.
        if (saved && !(saved->bar == seated->seat->loadout &&
                       same_spec_part(saved->spec, seated->seat->build))) {
            log::info(log_module, "the match seated the hero as queued; playing it as saved since");
            to_send = saved;
        }
    }
    if (to_send) {
        session::send_hero_build(*live,
                                 protocol::client::SetHeroBuild{to_send->spec, to_send->bar});
        net.set_changed();
        // Balanced by the `seated_hero` events counted at the top of later runs.
        roster->builds_in_flight += 1;
    }
}

void send_title_choice(ResMut<OwnTitles> titles, NonSendMut<online::NetState> net) {
    if (!titles.get().pending_choice) {
        return;
    }
    // Two layers: the outer optional says a choice is waiting, the inner one is empty to show no
    // title. It is taken out before the session is looked up, so without a live session the choice
    // is dropped.
    std::optional<std::string> choice = std::move(*titles->pending_choice);
    titles->pending_choice.reset();
    if (session::GameSession* live = online::live_session(net.bypass_change_detection())) {
        session::choose_title(*live, std::move(choice));
        net.set_changed();
    }
}

void update_picked_kit(Res<Content> content, Res<Roster> roster, Res<Kit> kit,
                       ResMut<PickedKit> picked) {
    if (!roster.is_changed() && !kit.is_changed()) {
        return;
    }
    const Roster& now = roster.get();
    const content::ResolvedBuild* played = kit->loadout.get();
    const account::Character* hero =
        now.selected ? find_hero(now.heroes, *now.selected) : nullptr;
    const std::optional<content::ClassId> class_id =
        hero != nullptr && content->pack
            ? content::find_class_by_name(*content->pack, *now.selected)
            : std::nullopt;
    // A picked kit exists only while the selected hero is of the class being played. A true result
    // also proves that `hero` and the pack are present, which the code below dereferences.
    const bool is_played =
        class_id && played != nullptr && played->has_class && played->class_id == *class_id;
    if (!is_played) {
        if (picked.get().loadout) {
            picked->loadout.reset();
        }
        return;
    }
    const content::Pack& pack = *content->pack;
    const std::optional<SpecPart> spec = resolve_saved_build(pack, *hero);
    const KitKey wanted{class_id, spec ? std::optional(content_spec(*spec)) : std::nullopt};
    // The kit in place was made for this class and build, so it is kept instead of being built
    // again.
    if (picked.get().loadout && key_of(picked.get().loadout.get()) == wanted) {
        return;
    }
    std::shared_ptr<const content::ResolvedBuild> made;
    // A hero whose saved spec can't be resolved gets a kit made from its class alone.
    if (!spec) {
        made = std::make_shared<const content::ResolvedBuild>(
            content::build_loadout(pack, true, *class_id));
    } else if (std::expected<content::ResolvedBuild, content::BuildError> applied =
                   content::apply_build(pack, content_spec(*spec))) {
        made = std::make_shared<const content::ResolvedBuild>(std::move(*applied));
    }
    // `made` is null when the build couldn't be applied, which clears an older kit; with no kit
    // before or after, nothing is written.
    if (made || picked.get().loadout) {
        picked->loadout = std::move(made);
    }
}

}  // namespace vornhall::play::roster_systems
