/*
 * Runs hero inspection from key press to window, with the Inspecting resource as the shared state.
 * The key system sends a request and notes the unit as pending; the receiving system accepts only
 * replies for that unit and stores the resolved build as shown. While a hero is shown, the refresh
 * system repeats the request quietly at intervals. The presenting systems then compare the shown
 * build with what they last used, rebuild the window or swap the tooltip data when it differs, and
 * so rely on running after the replies are handled.
 */
#include "client/play/inspect/inspect.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/base/play_set.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/play/inspect/build_card.hpp"
#include "client/play/inspect/unit_menu.hpp"
#include "client/play/shared/action_lookups.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/lobby/queue_events.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/play/shared/clock.hpp"
#include "client/base/states.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "client/toolkit/window.hpp"
#include "content/talents/build_queries.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

constexpr std::string_view log_module = "inspect";

/// The inspected hero's part of the tooltips: spells as the shown build has them.
class InspectedTips final : public InspectedTipPart {
public:
    InspectedTips(std::shared_ptr<const content::Pack> pack,
                  std::shared_ptr<const content::ResolvedBuild> resolved)
        : pack_(std::move(pack)), resolved_(std::move(resolved)) {}

    [[nodiscard]] std::optional<SpellDescription> inspected_spell(
        std::uint16_t spell) const override {
        // Both pointers are dereferenced without a check, so this object may be made only with a
        // pack and a resolved build present, as share_inspected_with_tips does.
        std::expected<content::describe::SpellDescription, std::string> described =
            content::describe_build_spell(*pack_, *resolved_, spell);
        if (!described) {
            // A spell that can't be described for this build gives no description; the error text
            // is dropped.
            return std::nullopt;
        }
        return tip_spell_description(std::move(*described));
    }

private:
    // Shared ownership keeps the pack and the build alive for as long as the tooltips hold this
    // object, even after a newer answer has replaced the shown build.
    std::shared_ptr<const content::Pack> pack_;
    std::shared_ptr<const content::ResolvedBuild> resolved_;
};

void share_inspected_with_tips(Res<Inspecting> inspecting, Res<Content> content,
                               ResMut<TipParts> parts,
                               Local<std::shared_ptr<const content::ResolvedBuild>> shared);

void spawn_inspect_window(Commands& cmds, const content::Pack& pack, const ShownBuild& shown,
                          const CardSources& sources, CardIcons& found);
std::optional<Title> roster_title(const session::GameSession* session, std::uint16_t unit);

}  // namespace

void InspectPlugin::build(App& app) const {
    // The two presenting systems have no run condition on the world. They therefore still run
    // after reset_inspecting has emptied the state on leaving it, and forget the last build and
    // its tooltip data.
    app.init_resource<Inspecting>()
        .init_resource<ImportBuild>()
        .init_resource<LinkToChat>()
        .init_resource<CastFeedback>()
        .init_resource<TipParts>()
        .add_systems(OnExit{InWorld{}}, reset_inspecting)
        .add_systems(Update, system(inspect_on_key).in_set(PlaySet::Input))
        // NOTE: between the phases, so an answer published in `Session` is on screen in the
        // same frame's `Present`.
        .add_systems(Update, systems(receive_inspections, refresh_inspection)
                                 .after(PlaySet::Session)
                                 .before(PlaySet::Present)
                                 .run_if(state_exists<InWorld>()))
        .add_systems(Update, systems(show_inspect_window, share_inspected_with_tips)
                                 .in_set(PlaySet::Present));
    add_unit_menu(app);
}

// --- Operations ---

std::optional<ShownBuild> shown_record(const Inspecting& inspecting) {
    if (!inspecting.shown) {
        return std::nullopt;
    }
    ShownBuild record = *inspecting.shown;
    // The record serves only for comparing, and same_inspect_subject doesn't look at the resolved
    // build. Clearing it keeps the window's memory from holding an old one alive.
    record.resolved.reset();
    return record;
}

bool same_inspect_subject(const ShownBuild& a, const ShownBuild& b) {
    // Must come first: once the kinds agree, the std::get calls on `b` below can't throw.
    if (a.subject.index() != b.subject.index()) {
        return false;
    }
    if (const auto* linked = std::get_if<build_subject::Linked>(&a.subject)) {
        if (linked->by != std::get<build_subject::Linked>(b.subject).by) {
            return false;
        }
    } else {
        const auto& left = std::get<build_subject::Inspected>(a.subject);
        const auto& right = std::get<build_subject::Inspected>(b.subject);
        // Covers what the identity lines display, so a changed rating or title alone is enough to
        // redraw the card.
        if (left.unit != right.unit || left.name != right.name ||
            left.title != right.title || left.ratings != right.ratings) {
            return false;
        }
    }
    // With presence found equal here, checking `a.build` below is enough to dereference both
    // builds.
    if (a.class_id != b.class_id || a.build.has_value() != b.build.has_value()) {
        return false;
    }
    if (a.build) {
        const protocol::HeroBuild& x = *a.build;
        const protocol::HeroBuild& y = *b.build;
        if (x.utilities != y.utilities || x.class_id != y.class_id || x.spec != y.spec ||
            x.talents != y.talents || x.opener != y.opener) {
            return false;
        }
    }
    // Order counts: a bar of spells 3, 5 differs from 5, 3, since the card draws the bar in
    // loadout order.
    return a.loadout == b.loadout;
}

void close_top_layer(ResMut<Inspecting> inspecting) { close_top_inspect_layer(*inspecting); }

void close_window(ResMut<Inspecting> inspecting) {
    // Looks through get() first, so the resource is touched mutably only when there is a menu, a
    // request or a card to close.
    if (inspecting.get().menu || inspecting.get().pending || inspecting.get().shown) {
        close_inspect_window(*inspecting);
    }
}

namespace {

/// The shown hero as links and imports carry it; none when nothing is shown.
std::optional<protocol::HeroChoice> shown_hero(const Inspecting& inspecting) {
    if (!inspecting.shown) {
        return std::nullopt;
    }
    const ShownBuild& shown = *inspecting.shown;
    return protocol::HeroChoice{shown.loadout, shown.build, shown.class_id};
}

}  // namespace

void import_shown_build(Res<Inspecting> inspecting, ResMut<ImportBuild> target) {
    // With nothing shown this stores none, which also wipes an import left from an earlier click.
    target->build = shown_hero(*inspecting);
}

void link_shown_build(Res<Inspecting> inspecting, ResMut<LinkToChat> target) {
    // Hands the hero over the same way as the import does, through a separate resource, so neither
    // button disturbs the other's request.
    target->build = shown_hero(*inspecting);
}

std::optional<std::shared_ptr<const content::ResolvedBuild>> resolve_inspected(
    const content::Pack& pack, const protocol::Inspected& answer) {
    // Comes before both paths, since the class id indexes the pack's classes. An empty result
    // means the answer can't be shown; on success the pointer inside is never null.
    if (answer.class_id >= pack.classes.size()) {
        return std::nullopt;
    }
    if (answer.build) {
        // NOTE: the build's class, spec, talents, utilities and opener and the bar against
        // its spells, all in one check.
        std::expected<content::ResolvedBuild, content::BuildError> resolved =
            content::resolve_hero_build(
                pack, content_choice(protocol::HeroChoice{answer.loadout, answer.build,
                                                          answer.class_id}));
        if (!resolved) {
            return std::nullopt;
        }
        return std::make_shared<const content::ResolvedBuild>(std::move(*resolved));
    }
    // NOTE: a hero without a build shows its class's own spells; its bar is only shown, but
    // every id on it must still name a spell of the pack.
    const bool is_known_bar =
        std::all_of(answer.loadout.begin(), answer.loadout.end(),
                    [&](content::SpellId spell) { return spell < pack.spells.size(); });
    // In a pack of 200 spells, id 199 passes and 200 fails the whole answer. An empty bar passes.
    if (!is_known_bar) {
        return std::nullopt;
    }
    return std::make_shared<const content::ResolvedBuild>(
        content::build_loadout(pack, true, answer.class_id));
}

// --- Systems ---

void inspect_on_key(Res<input::InputState> input, Res<Wheel> wheel, Res<Settings> settings,
                    OptRes<toolkit::menu::MenuState> menu, Res<Target> target,
                    NonSendMut<online::NetState> net, ResMut<Inspecting> inspecting,
                    ResMut<CastFeedback> feedback) {
    // The menu state is optional; without one the key is simply not held back.
    if (menu && (menu->menu_busy() || menu->capturing)) {
        return;
    }
    if (!binding_is_active(settings->keys, inputs_of(*input, *wheel), BoundKind::Inspect, 0)) {
        return;
    }
    if (!target->unit) {
        // Tells the player why nothing opens; no request is sent and a card already open stays.
        feedback->push("You have no target", clock_now(net.get()));
        return;
    }
    const std::uint16_t unit = *target->unit;
    const std::optional<ShownBuild>& shown = inspecting.get().shown;
    // Null when nothing is shown and also when the card is a linked build, so in both cases the
    // key asks for the target.
    const auto* hero = shown ? std::get_if<build_subject::Inspected>(&shown->subject) : nullptr;
    // With unit 7 shown and targeted, the key closes the top layer. With 9 targeted, it sends a
    // request and the card of 7 stays up until the answer replaces it.
    if (hero == nullptr || hero->unit != unit) {
        // Fetching the session isn't a change of the network state, so detection is bypassed here
        // and the change is marked by hand once a request has been made.
        session::GameSession* live = online::live_session(net.bypass_change_detection());
        if (live == nullptr) {
            return;
        }
        session::request_inspect(*live, unit);
        net.set_changed();
        // Overwrites a request still under way, so a late reply for the earlier unit no longer
        // matches and is ignored.
        inspecting->pending = unit;
        // The player asked for this one, so a refusal is to be told, unlike those of the
        // background refresh.
        inspecting->quiet = false;
        return;
    }
    close_top_inspect_layer(*inspecting);
}

void receive_inspections(MessageReader<online::ServerEvent> events, Res<Content> content,
                         NonSend<online::NetState> net, ResMut<Inspecting> inspecting,
                         ResMut<CastFeedback> feedback) {
    for (const online::ServerEvent& published : events.read()) {
        const session::SessionEvent& event = published.event;
        if (const auto* answer = message_of<protocol::Inspected>(event)) {
            // An empty `pending` compares unequal to every unit, so replies nobody waits for are
            // dropped along with those for another unit.
            if (inspecting.get().pending != answer->unit) {
                continue;
            }
            // Cleared before the build is checked: refresh_inspection sends nothing while a
            // request is pending, so an answer that fails to resolve must not leave it set.
            inspecting->pending.reset();
            const std::optional<std::shared_ptr<const content::ResolvedBuild>> resolved =
                content->pack ? resolve_inspected(*content->pack, *answer) : std::nullopt;
            if (!resolved) {
                log::warn(log_module, "an inspected hero's build doesn't resolve: unit={}",
                          answer->unit);
                // Whatever was shown before stays on screen. A missing pack takes this path too,
                // as nothing can be resolved without one.
                continue;
            }
            // The title is looked up in the match roster, as opposed to the other fields, which
            // come from the answer itself.
            build_subject::Inspected subject{answer->name,
                                             roster_title(online::live_session(net.get()),
                                                          answer->unit),
                                             answer->slots, answer->unit};
            // Replaced even when the refresh brought nothing new. The window compares by value and
            // stays as it is, while the tooltip part sees a new pointer and is renewed.
            inspecting->shown = ShownBuild{answer->loadout, std::move(subject), answer->build,
                                           answer->class_id, *resolved};
        } else if (const auto* refusal = message_of<protocol::server::InspectRefused>(event)) {
            if (inspecting.get().pending != refusal->unit) {
                continue;
            }
            inspecting->pending.reset();
            // A refused refresh gives no message, since the player pressed nothing.
            if (!inspecting.get().quiet) {
                feedback->push(refusal->enemy ? "You can't inspect enemies"
                                              : "There's no hero there to inspect",
                               clock_now(net.get()));
            }
            const std::optional<ShownBuild>& shown = inspecting.get().shown;
            const auto* hero =
                shown ? std::get_if<build_subject::Inspected>(&shown->subject) : nullptr;
            // Only a refusal for the hero on the card takes it down. If 7 is shown and a request
            // for 9 is refused, the card of 7 remains.
            if (hero != nullptr && hero->unit == refusal->unit) {
                inspecting->shown.reset();
            }
        }
    }
}

void refresh_inspection(Res<Time> time, NonSendMut<online::NetState> net,
                        ResMut<Inspecting> inspecting, Local<float> timer) {
    const std::optional<ShownBuild>& shown = inspecting.get().shown;
    const auto* hero = shown ? std::get_if<build_subject::Inspected>(&shown->subject) : nullptr;
    if (hero == nullptr) {
        *timer = 0.0f;
        // A linked build is a fixed snapshot with no unit to ask about, so it is treated like an
        // empty window, and the next hero shown starts a full interval.
        return;
    }
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    // Without a session or roster nobody can tell whether the hero is gone, so the card stays and
    // the timer stands still.
    if (live == nullptr || !live->match.roster) {
        return;
    }
    const std::uint16_t unit = hero->unit;
    const std::vector<protocol::RosterEntry>& units = live->match.roster->units;
    const bool is_hero_there =
        std::any_of(units.begin(), units.end(), [&](const protocol::RosterEntry& entry) {
            // An entry without a class doesn't count as a hero, even if its unit number matches.
            return entry.unit == unit && entry.class_id.has_value();
        });
    // Checked on every run, ahead of the timer, so the card goes as soon as the roster loses the
    // hero and not at the next refresh.
    if (!is_hero_there) {
        inspecting->shown.reset();
        return;
    }
    *timer += time->delta_secs();
    // The timer keeps counting while a reply is pending. If the reply takes longer than the
    // interval, the next request follows as soon as `pending` is clear.
    if (*timer < refresh_every || inspecting.get().pending) {
        return;
    }
    *timer = 0.0f;
    session::request_inspect(*live, unit);
    net.set_changed();
    inspecting->pending = unit;
    // Marks the request as a background one, which makes receive_inspections keep a refusal to
    // itself.
    inspecting->quiet = true;
}

void show_inspect_window(Res<Inspecting> inspecting, Res<Content> content, InspectArt art,
                         Query<Entity, With<InspectWindow>> windows, Local<WindowMemory> memory,
                         Commands cmds) {
    std::optional<ShownBuild> current = shown_record(*inspecting);
    // Presence is compared first, so `built` is dereferenced only when both sides hold a value;
    // two empty sides count as the same.
    const bool is_same = current.has_value() == memory->built.has_value() &&
                         (!current || same_inspect_subject(*current, *memory->built));
    // While icons are on their way an unchanged card is rebuilt each time this runs, until one
    // build reports none waiting.
    if (is_same && !memory->is_loading) {
        return;
    }
    // The old window goes before the new one is queued, so two never stand on top of each other,
    // and this is also how a closed window disappears.
    for (const Entity window : windows) {
        cmds.entity(window).despawn();
    }
    memory->is_loading = false;
    if (current && content->pack) {
        // NOTE: asking the cache about icons on their way is no change of the cache.
        const CardSources sources{art.icons ? &art.icons.bypass_change_detection() : nullptr,
                                  as_pointer(art.source), as_pointer(art.visuals),
                                  as_pointer(art.colours)};
        CardIcons found;
        // Takes the build from the resource and not from `current`, whose resolved part was
        // cleared and which the spells panel would need.
        spawn_inspect_window(cmds, *content->pack, *inspecting->shown, sources, found);
        memory->is_loading = found.waiting;
    }
    // Stored for the empty case too, otherwise a closed window would look like a change on every
    // run. The move comes last because `current` is read above.
    memory->built = std::move(current);
}

// Replaces the whole resource, so an open menu, a pending request and the shown build all go at
// once and none carries over into the next world.
void reset_inspecting(Commands cmds) { cmds.insert_resource(Inspecting{}); }

namespace {

void share_inspected_with_tips(Res<Inspecting> inspecting, Res<Content> content,
                               ResMut<TipParts> parts,
                               Local<std::shared_ptr<const content::ResolvedBuild>> shared) {
    const std::shared_ptr<const content::ResolvedBuild> wanted =
        inspecting->shown ? inspecting->shown->resolved : nullptr;
    // Compares pointers, not contents. That is reliable because `shared` keeps the last build
    // alive, so a new build can't turn up at the same address.
    if (wanted == *shared) {
        return;
    }
    *shared = wanted;
    // Null takes the hero's part out of the tooltips, both when nothing is shown and when there is
    // no pack. The write bypasses change detection, so systems watching TipParts aren't woken by
    // it.
    parts.bypass_change_detection().slots->inspected =
        wanted && content->pack ? std::make_shared<const InspectedTips>(content->pack, wanted)
                                : nullptr;
}

/// The window's root, its panel with the close button, and the card.
void spawn_inspect_window(Commands& cmds, const content::Pack& pack, const ShownBuild& shown,
                          const CardSources& sources, CardIcons& found) {
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.left = ui::px(0);
    root_node.top = ui::px(0);
    root_node.width = ui::percent(100);
    root_node.height = ui::percent(100);
    root_node.align_items = ui::AlignItems::Center;
    root_node.justify_content = ui::JustifyContent::Center;
    // The root spans the screen just to centre the panel, so it ignores the pointer and clicks
    // beside the panel reach what lies below. The InspectWindow marker is what show_inspect_window
    // looks for when removing it.
    const Entity root =
        cmds.spawn(root_node, InspectWindow{}, ui::GlobalZIndex{26}, ui::Pickable::ignore(),
                   DespawnOnExit<InWorld>{InWorld{}}, Name{"inspect window"})
            .id();

    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.padding = ui::UiRect{ui::px(24), ui::px(24), ui::px(18), ui::px(18)};
    panel_node.row_gap = ui::px(12);
    // Caps the panel at 96 % of the viewport both ways; the narrower width is what makes the
    // card's two panels wrap.
    panel_node.max_width = ui::Val::vw(96);
    panel_node.max_height = ui::Val::vh(96);
    panel_node.align_items = ui::AlignItems::Center;
    const Entity panel =
        cmds.spawn(panel_node, ui::BackgroundColor{ui::srgba(0.035f, 0.035f, 0.045f, 1.0f)},
                   Backdrop{30.0f}, Appear::scale(0.97f, 0.12f, 0.08f), Name{"inspect panel"})
            .set_parent(root)
            .id();
    // Runs the cached system at click time with no captured state, so the button acts on whatever
    // is open then.
    cmds.entity(spawn_close_button(cmds, panel, "close inspect window"))
        .observe([](Trigger<Clicked>, Commands queue) { queue.run_system_cached(close_window); });
    found = spawn_build_card(ChildSpawner{panel, cmds}, pack, shown, sources);
}

std::optional<Title> roster_title(const session::GameSession* session, std::uint16_t unit) {
    if (session == nullptr || !session->match.roster) {
        return std::nullopt;
    }
    for (const protocol::RosterEntry& entry : session->match.roster->units) {
        // The first entry with this unit decides, even when it has no title; later entries aren't
        // searched.
        if (entry.unit == unit) {
            return entry.title ? std::optional<Title>(Title{entry.title->text, entry.title->color})
                               : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

}  // namespace vornhall::play
