/*
 * Turns the hero build the session reports into a resolved loadout and passes it on to the
 * tooltips. On each update `refresh_kit` compares the reported build with the one the kit carries
 * and swaps the kit's pointer only where they differ; `share_kit_with_tips` runs after the session
 * set, notices a new pointer and publishes a fresh `KitTips`. Loadouts are shared and immutable,
 * so a different pointer stands for a changed kit. `refresh_kit` reads `loadout->build` without a
 * null check, so the kit must hold a loadout before a world is entered.
 */
#include "client/play/shared/kit.hpp"

#include <expected>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"

#include "client/base/play_set.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "content/talents/build_queries.hpp"
#include "session/session.hpp"

namespace vornhall::play {

namespace {

/// What `refresh_kit` keeps between frames.
struct KitMemory {
    /// The default loadout, made once and shared by every return to it.
    std::shared_ptr<const content::ResolvedBuild> fallback;
    /// The last build the pack rejected; while the session reports it, nothing changes.
    std::optional<content::HeroBuild> rejected;
};

void refresh_kit(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                 ecs::ResMut<Kit> kit, ecs::Local<KitMemory> memory);
/// The kits the tooltips' part was last made from.
struct SharedKits {
    // Compared by pointer, not by content; null until the tips are first published.
    std::shared_ptr<const content::ResolvedBuild> active;
    std::shared_ptr<const content::ResolvedBuild> picked;
};

void share_kit_with_tips(ecs::Res<Kit> kit, ecs::OptRes<PickedKit> picked,
                         ecs::Res<Content> content, ecs::ResMut<TipParts> parts,
                         ecs::Local<SharedKits> shared);

}  // namespace

void KitPlugin::build(ecs::App& app) const {
    using namespace ecs;
    app.init_resource<TipParts>()
        .add_systems(Update, system(refresh_kit).in_set(PlaySet::Session))
        // NOTE: in every state: tooltips of the lobby's roster read the kit too.
        .add_systems(Update, system(share_kit_with_tips).after(PlaySet::Session));
}

namespace {

/// The tooltips' view of the kits: a spell as the picked kit has it (else the active one),
/// timings from the active one.
class KitTips final : public KitTipPart {
public:
    // `picked` may be null, and the active kit then describes the spells; `loadout` must not be,
    // as both lookups dereference it unchecked.
    KitTips(std::shared_ptr<const content::Pack> pack,
            std::shared_ptr<const content::ResolvedBuild> picked,
            std::shared_ptr<const content::ResolvedBuild> loadout)
        : pack_(std::move(pack)), picked_(std::move(picked)), loadout_(std::move(loadout)) {}

    [[nodiscard]] std::optional<SpellDescription> own_spell(std::uint16_t spell) const override {
        const content::ResolvedBuild& described_kit = picked_ ? *picked_ : *loadout_;
        std::expected<content::describe::SpellDescription, std::string> described =
            content::describe_build_spell(*pack_, described_kit, spell);
        if (!described) {
            // NOTE: tooltips ask every frame; one line per id is enough.
            if (warned_.first(spell)) {
                log::warn("kit", "no tooltip for the hero's spell: {}", described.error());
            }
            return std::nullopt;
        }
        return tip_spell_description(std::move(*described));
    }

    [[nodiscard]] SpellTiming own_timing(std::uint16_t spell) const override {
        // Valid rows end at size - 1: with 6 spells, row 6 gets the default timing instead of a
        // read past the end.
        if (spell >= loadout_->spells.size()) {
            return SpellTiming{};
        }
        const content::SpellEntry& entry = loadout_->spells[spell];
        return SpellTiming{.charges = entry.charges, .cooldown = entry.cooldown};
    }

private:
    std::shared_ptr<const content::Pack> pack_;
    std::shared_ptr<const content::ResolvedBuild> picked_;
    std::shared_ptr<const content::ResolvedBuild> loadout_;
    // Mutable because `own_spell` is const yet records which ids it has logged. Each new `KitTips`
    // starts with an empty record, so after a change of kit the same id can be logged again.
    mutable log::Once<std::uint16_t> warned_;
};

void refresh_kit(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                 ecs::ResMut<Kit> kit, ecs::Local<KitMemory> memory) {
    if (!net->session || !content->pack) {
        return;
    }
    const session::GameSession& session = *net->session;
    const session::MatchState where = session::match_state(session);
    // Outside a world the last kit stays in place.
    if (where == session::MatchState::NotInWorld) {
        return;
    }
    const std::optional<content::HeroBuild> carried = kit.get().loadout->build;
    const std::optional<content::HeroBuild> reported =
        where == session::MatchState::Playing ? seated_build(session) : std::nullopt;
    // Made once, so that every return to the default gives the same pointer and the tips are not
    // remade for an equal loadout.
    if (!memory->fallback) {
        memory->fallback = default_loadout(*content->pack);
    }
    if (!reported) {
        // Only a match being played without a build forgets the rejection; in the other in-world
        // states the kit still falls back, but the rejected build stays remembered.
        if (where == session::MatchState::Playing) {
            memory->rejected.reset();
        }
        if (carried) {
            kit->loadout = memory->fallback;
        }
        return;
    }
    // `reported` holds a build here, so an empty `rejected` or `carried` never matches. Example:
    // with A carried, a rejected B puts the default in the kit; B reported again stops here, while
    // A differs from both, is applied and clears the rejection.
    if (reported == memory->rejected || reported == carried) {
        return;
    }
    std::expected<content::ResolvedBuild, content::BuildError> applied =
        content::apply_build(*content->pack, *reported);
    if (applied) {
        memory->rejected.reset();
        kit->loadout = std::make_shared<const content::ResolvedBuild>(std::move(*applied));
        return;
    }
    // NOTE: remembered so that the same build is neither retried nor logged every frame.
    log::warn("kit", "couldn't apply the hero build: {}",
              content::fmt_build_error(applied.error()));
    memory->rejected = reported;
    if (carried) {
        kit->loadout = memory->fallback;
    }
}

void share_kit_with_tips(ecs::Res<Kit> kit, ecs::OptRes<PickedKit> picked,
                         ecs::Res<Content> content, ecs::ResMut<TipParts> parts,
                         ecs::Local<SharedKits> shared) {
    const std::shared_ptr<const content::ResolvedBuild> picked_kit =
        picked ? picked->loadout : nullptr;
    // A missing pack or loadout returns before the pointers are recorded, so publishing is tried
    // again on a later frame.
    if ((shared->active == kit->loadout && shared->picked == picked_kit) || !content->pack ||
        !kit->loadout) {
        return;
    }
    shared->active = kit->loadout;
    shared->picked = picked_kit;
    parts->slots->kit = std::make_shared<const KitTips>(content->pack, picked_kit, kit->loadout);
}

}  // namespace

std::shared_ptr<const content::ResolvedBuild> default_loadout(const content::Pack& pack) {
    return std::make_shared<const content::ResolvedBuild>(content::build_loadout(pack, false, 0));
}

content::HeroBuild content_build(const protocol::HeroBuild& build) {
    return content::HeroBuild{
        .class_id = build.class_id,
        .spec = build.spec,
        .talents = build.talents,
        .utilities = build.utilities,
        .opener = build.opener,
    };
}

content::HeroChoice content_choice(const protocol::HeroChoice& hero) {
    content::HeroChoice out;
    out.loadout = hero.loadout;
    if (hero.build) {
        out.build = content_build(*hero.build);
    }
    // Taken from the hero rather than its build, so the class is set even when there is no build.
    out.class_id = hero.class_id;
    return out;
}

std::optional<content::HeroBuild> seated_build(const session::GameSession& session) {
    if (!session.match.world) {
        return std::nullopt;
    }
    // `get_if` gives null when the seat holds another alternative, which counts as having no
    // build.
    const auto* hero = std::get_if<protocol::HeroSeat>(&session.match.world->seat);
    if (hero == nullptr || !hero->build) {
        return std::nullopt;
    }
    return content_build(*hero->build);
}

}  // namespace vornhall::play
