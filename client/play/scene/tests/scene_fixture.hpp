#pragma once
// Test support for the scene: a small content pack made by hand (two classes, two pets, three
// auras, an arena with a ramp), its looks, and a headless app with the scene plugin whose
// game session the test fills directly: the roster, the world entry, the clock and the
// units' interpolation history, one entry per tick. Header-only, so the benchmark uses it too.
//
//     SceneApp s;
//     s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::mage).stand(1, {0,
//     0}).stand(2, {4, 0}); s.sync(); s.frame(); EXPECT_EQ(s.units().units.size(), 2u);

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/tests/memory_source.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/art/pack.hpp"
#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/wc3/wc3_plugin.hpp"
#include "content/pack/pack.hpp"
#include "content/ticks.hpp"
#include "content/visuals/visuals.hpp"
#include "net/connection.hpp"
#include "protocol/records.hpp"
#include "protocol/snapshot.hpp"
#include "session/content.hpp"
#include "session/prediction.hpp"
#include "session/session.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play::test {

/// The fixture's classes.
namespace scene_classes {
/// Radius 0.5, no looks; swings in melee every 45 ticks (1.5 s) within 2 m.
inline constexpr std::uint8_t warrior = 0;
/// Radius 0.6, drawn at scale 1.3; shoots every 45 ticks within 30 m, releasing at 0.73 s.
inline constexpr std::uint8_t mage = 1;
}  // namespace scene_classes

/// The fixture's spells.
namespace spells {
inline constexpr std::uint16_t strike = 0;     ///< Physical, instant
inline constexpr std::uint16_t frostbolt = 1;  ///< Frost, a 75-tick (2.5 s) cast
inline constexpr std::uint16_t whirl = 2;      ///< Physical; looks: still, spins 0.5 s
inline constexpr std::uint16_t drain = 3;      ///< Shadow, a 90-tick channel
inline constexpr std::uint16_t slam = 4;       ///< Physical; looks: plays "Attack 2"
inline constexpr std::uint16_t blink = 5;      ///< Arcane, a 15-tick (0.5 s) cast
}  // namespace spells

/// The fixture's pets.
namespace pets {
inline constexpr std::uint8_t wolf = 0;  ///< radius 0.7, drawn at 0.9, heard at half volume
inline constexpr std::uint8_t bat = 1;   ///< radius 0.4, flies 3.5 m up
}  // namespace pets

/// The fixture's auras.
namespace auras {
inline constexpr std::uint16_t grow = 0;    ///< Scale(1.2)
inline constexpr std::uint16_t shrink = 1;  ///< Scale(0.5)
inline constexpr std::uint16_t plain = 2;   ///< no modifiers
inline constexpr std::uint16_t feign = 3;   ///< FeignDeath
inline constexpr std::uint16_t stun = 4;    ///< Control(Stun)
inline constexpr std::uint16_t root = 5;    ///< Control(Root)
inline constexpr std::uint16_t frozen = 6;  ///< looks: freezes the bearer
inline constexpr std::uint16_t posed = 7;   ///< looks: the bearer plays "Stand Ready"
/// A form with the wolf's model; looks: scale 1.1, alternate, casts with "Attack 2".
inline constexpr std::uint16_t wolf_form = 8;
/// A form with the bat's model; no looks.
inline constexpr std::uint16_t bat_form = 9;
/// Harmful, with the bat's model and no form record (a polymorph).
inline constexpr std::uint16_t polymorph = 10;
}  // namespace auras

/// The fixture's model paths.
inline constexpr std::string_view warrior_model = "war3.w3mod/units/human/footman/footman.mdx";
inline constexpr std::string_view mage_model = "war3.w3mod/units/human/jaina/jaina.mdx";
inline constexpr std::string_view wolf_model = "war3.w3mod/units/orc/spiritwolf/spiritwolf.mdx";
inline constexpr std::string_view bat_model = "war3.w3mod/units/creeps/vampirebat/vampirebat.mdx";

/// The arena of the fixture: a 20 m disc with a ramp rising 2 m eastwards over x in [4, 8],
/// for y in [−2, 2].
inline content::ZizorGeometry ramp_arena() {
    content::ZizorGeometry arena;
    arena.name = "Ramp";
    arena.area = content::convex::Circle{{0.0f, 0.0f}, 20.0f};
    content::CheckedFloor ramp;
    ramp.name = "ramp";
    ramp.shape =
        content::convex::Polygon{{{4.0f, -2.0f}, {8.0f, -2.0f}, {8.0f, 2.0f}, {4.0f, 2.0f}}};
    ramp.height = content::height::Ramp{{4.0f, 0.0f}, {8.0f, 0.0f}, 0.0f, 2.0f};
    arena.floors.push_back(std::move(ramp));
    arena.spawns = {{{-5.0f, 0.0f}}, {{5.0f, 0.0f}}};
    return arena;
}

/// The fixture's pack.
inline content::Pack scene_pack() {
    content::Pack pack;
    const auto add_class = [&](std::string id, std::string_view model, float radius) {
        content::ClassEntry entry;
        entry.id = id;
        entry.name = id;
        entry.model = std::string(model);
        entry.radius = radius;
        pack.class_ids[id] = static_cast<content::ClassId>(pack.classes.size());
        pack.classes.push_back(std::move(entry));
    };
    add_class("warrior", warrior_model, 0.5f);
    add_class("mage", mage_model, 0.6f);
    pack.classes[scene_classes::warrior].auto_attack = content::CheckedAutoAttack{10.0f, 45, 2.0f};
    pack.classes[scene_classes::mage].auto_attack =
        content::CheckedAutoAttack{10.0f, 45, 30.0f, 20.0f, content::School::Arcane};
    const auto add_spell = [&](std::string id, content::School school,
                               content::SpellCast::Kind kind, content::Ticks ticks) {
        content::SpellEntry entry;
        entry.id = id;
        entry.name = id;
        entry.school = school;
        entry.cast = content::SpellCast{kind, ticks, 0};
        pack.spell_ids[id] = static_cast<content::SpellId>(pack.spells.size());
        pack.spells.push_back(std::move(entry));
    };
    using Cast = content::SpellCast::Kind;
    add_spell("warrior.strike", content::School::Physical, Cast::Instant, 0);
    add_spell("mage.frostbolt", content::School::Frost, Cast::CastTime, 75);
    add_spell("warrior.whirl", content::School::Physical, Cast::Instant, 0);
    add_spell("mage.drain", content::School::Shadow, Cast::Channel, 90);
    add_spell("warrior.slam", content::School::Physical, Cast::Instant, 0);
    add_spell("mage.blink", content::School::Arcane, Cast::CastTime, 15);
    const auto add_pet = [&](std::string id, std::string_view model, float radius) {
        content::PetEntry entry;
        entry.id = "hunter." + id;
        entry.name = id;
        entry.model = std::string(model);
        entry.radius = radius;
        pack.pets.push_back(std::move(entry));
    };
    add_pet("wolf", wolf_model, 0.7f);
    add_pet("bat", bat_model, 0.4f);
    const auto add_aura = [&](std::string id, std::vector<content::Modifier> modifiers) {
        content::AuraEntry entry;
        entry.id = "zizor." + id;
        entry.name = id;
        entry.modifiers = std::move(modifiers);
        pack.auras.push_back(std::move(entry));
    };
    add_aura("grow", {content::checked_modifier::Scale{1.2f}});
    add_aura("shrink", {content::checked_modifier::Scale{0.5f}});
    add_aura("plain", {});
    add_aura("feign", {content::checked_modifier::FeignDeath{}});
    add_aura("stun", {content::checked_modifier::Control{content::Control::Stun}});
    add_aura("root", {content::checked_modifier::Control{content::Control::Root}});
    add_aura("frozen", {});
    add_aura("posed", {});
    add_aura("wolf_form", {});
    pack.auras.back().model = std::string(wolf_model);
    pack.auras.back().form = content::CheckedForm{};
    add_aura("bat_form", {});
    pack.auras.back().model = std::string(bat_model);
    pack.auras.back().form = content::CheckedForm{};
    add_aura("polymorph", {});
    pack.auras.back().model = std::string(bat_model);
    pack.auras.back().harmful = true;
    pack.maps.push_back(ramp_arena());
    return pack;
}

/// The fixture's looks.
inline content::visuals::Visuals scene_visuals() {
    content::visuals::Visuals visuals;
    visuals.classes[scene_classes::mage].scale = 1.3f;
    visuals.classes[scene_classes::mage].shot_release = 0.73f;
    visuals.spells[spells::whirl].still = true;
    visuals.spells[spells::whirl].spin = 0.5f;
    visuals.spells[spells::slam].animation = "Attack 2";
    visuals.auras[auras::frozen].freeze = true;
    visuals.auras[auras::posed].animation = "Stand Ready";
    visuals.auras[auras::wolf_form].shape = content::visuals::Shape{1.1f, true, "Attack 2"};
    content::visuals::PetVisuals wolf;
    wolf.scale = 0.9f;
    wolf.volume = 0.5f;
    visuals.pets[pets::wolf] = wolf;
    content::visuals::PetVisuals bat;
    bat.fly = 3.5f;
    visuals.pets[pets::bat] = bat;
    return visuals;
}

/// A headless app with the scene plugin around a session the test fills in.
class SceneApp {
public:
    /// How much of the renderer the app has.
    enum class Drawing : std::uint8_t {
        /// No render world: shadows and rings have no looks.
        None,
        /// A render world that gives the shadows and rings their looks.
        Stores,
        /// Transforms and the renderer's extraction, for drawing the world.
        Extracted,
    };

    explicit SceneApp(Drawing drawing = Drawing::Stores) {
        app_.add_plugins(ecs::MinimalPlugins{});
        if (drawing == Drawing::Extracted) {
            app_.add_plugins(transform::TransformPlugin{}, render::RenderPlugin{});
            assets_ = std::make_shared<asset::testing::MemorySource>();
            asset::testing::add_assets_on(app_, assets_);
            app_.add_plugins(wc3::Wc3Plugin{});
        }
        clock_ = &ecs::use_manual_clock(app_);
        app_.insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{std::make_shared<const content::Pack>(scene_pack())})
            .insert_resource(scene_visuals())
            .insert_resource(Settings{})
            .init_resource<Target>()
            .init_resource<UnitEntities>()
            .add_systems(ecs::OnExit{InWorld{}}, clear_unit_entities)
            .init_resource<MatchMap>()
            .add_message<online::ServerEvent>();
        if (drawing == Drawing::Stores) {
            app_.init_resource<render::RenderWorld>();
        }
        if (drawing != Drawing::Extracted) {
            app_.init_resource<asset::Assets<wc3::ModelAsset>>();
        }
        add_app_states(app_);
        app_.configure_sets(ecs::Update,
                            ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
        app_.add_plugins(ScenePlugin{});
        net().clocks.monotonic = [now = now_] { return *now; };
        session = session::new_session(
            net::new_connection().connection,
            std::make_shared<session::SessionContent>(session::session_content_of(scene_pack())),
            epoch);
        session->shapes = sim::build_zizor_shapes(session::zizor_map_of(ramp_arena()));
        protocol::server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{local, std::nullopt, {}};
        session->match.world = entry;
        at_tick(1000.0);
    }

    // --- The roster ---

    /// Adds a hero of `class_id` on `team` to the roster.
    SceneApp& hero(std::uint16_t unit, std::uint8_t team, std::uint8_t class_id) {
        protocol::RosterEntry entry;
        entry.unit = unit;
        entry.team = team;
        entry.class_id = class_id;
        roster.units.push_back(entry);
        return *this;
    }
    /// Adds a pet of `kind` owned by `owner` (on the owner's team when it has one).
    SceneApp& pet(std::uint16_t unit, std::uint16_t owner, std::uint8_t kind) {
        protocol::RosterEntry entry;
        entry.unit = unit;
        entry.owner = protocol::RosterOwner{owner, kind, false};
        for (const protocol::RosterEntry& other : roster.units) {
            if (other.unit == owner) {
                entry.team = other.team;
            }
        }
        roster.units.push_back(entry);
        return *this;
    }
    /// Adds a practice dummy on `team`.
    SceneApp& dummy(std::uint16_t unit, std::uint8_t team) {
        protocol::RosterEntry entry;
        entry.unit = unit;
        entry.team = team;
        roster.units.push_back(entry);
        return *this;
    }

    // --- Where units are ---

    /// Puts `unit` at `at` (metres), `height` above the ground, facing `facing`, from the
    /// next history entry on.
    SceneApp& stand(std::uint16_t unit, glm::vec2 at, float height = 0.0f,
                    glm::vec2 facing = {1.0f, 0.0f}) {
        places[unit] = session::UnitSample{at.x, at.y, height, facing.x, facing.y};
        return *this;
    }
    /// Gives `unit` the auras `ids` in the newest snapshot.
    SceneApp& wear(std::uint16_t unit, std::vector<std::uint16_t> ids) {
        worn[unit] = std::move(ids);
        return *this;
    }
    /// Records the current places as the history entry and snapshot of `tick`.
    void record(std::uint64_t tick) {
        std::vector<session::HistoryUnit>* units =
            session::begin_history_entry(current().match.unit_history, tick);
        protocol::Snapshot snapshot;
        snapshot.tick = tick;
        for (const auto& [id, sample] : places) {
            if (units != nullptr) {
                units->push_back(session::HistoryUnit{id, sample});
            }
            protocol::UnitState state;
            state.id = id;
            state.health = 100;
            for (const std::uint16_t aura : worn[id]) {
                protocol::UnitAura on;
                on.aura = aura;
                state.auras.push_back(on);
            }
            snapshot.units.push_back(std::move(state));
        }
        current().match.snapshots.push(std::move(snapshot));
    }
    /// Records history entries for the ticks `first` to `last` (the histories keep the newest
    /// 64), each unit of `velocities` moving on from its place by its velocity (metres a
    /// second) after each tick; a later call goes on from where this one stopped.
    void record_moves(std::uint64_t first, std::uint64_t last,
                      const std::map<std::uint16_t, glm::vec2>& velocities) {
        for (std::uint64_t tick = first; tick <= last; ++tick) {
            record(tick);
            for (const auto& [id, v] : velocities) {
                places[id].x += v.x / content::ticks_per_second;
                places[id].y += v.y / content::ticks_per_second;
            }
        }
    }
    /// The local hero's predicted state: at `at`, `height` up, facing `facing`.
    void predict(glm::vec2 at, float height = 0.0f, glm::vec2 facing = {1.0f, 0.0f}) {
        session::GameSession& live = current();
        if (!live.match.prediction) {
            live.match.prediction = std::move(*session::make_prediction(local, 0.5f, 7.0f));
        }
        sim::MoveState state;
        state.position = sim::Vec2{at.x, at.y};
        state.height = height;
        state.facing = sim::Vec2{facing.x, facing.y};
        live.match.prediction->current = state;
        live.match.prediction->previous = state;
    }
    /// The server tick at the program clock's now, with a synchronised clock.
    void at_tick(double tick) {
        session::GameSession& live = current();
        live.clock.clock_synced = true;
        live.clock.clock_offset = tick * live.clock.tick_interval -
                                  std::chrono::duration<double>(*now_ - epoch).count();
    }
    /// The session being filled in, before `sync`, or the network state's after it.
    [[nodiscard]] session::GameSession& current() { return session ? *session : *net().session; }

    // --- Running ---

    /// Puts the session (with the roster, when `with_roster`) into the network state.
    void sync(bool with_roster = true) {
        session->match.roster = with_roster ? std::optional(roster) : std::nullopt;
        net().session = std::move(*session);
        session.reset();
    }
    /// The session in the network state (after `sync`).
    [[nodiscard]] session::GameSession& live() { return *net().session; }
    /// Enters `state` (a world state enters `InWorld`) at the next frame.
    void go(AppState state) {
        app_.world().resource<ecs::NextState<AppState>>().set(state);
        frame(std::chrono::nanoseconds{0});
    }
    /// Moves both clocks on by `by` and runs a frame.
    void frame(std::chrono::nanoseconds by = std::chrono::nanoseconds{16'666'667}) {
        advance(by);
        app_.update();
    }
    /// Moves both clocks on by `by` without running a frame.
    void advance(std::chrono::nanoseconds by) {
        clock_->advance(by);
        *now_ += by;
    }
    /// Makes the player a spectator: the world entry seats no unit of theirs.
    void spectate() { current().match.world->seat = protocol::BystanderSeat{}; }

    /// Serves every file of `pack` to the model plugin (a drawn app only).
    void serve(const art::AssetPack& pack) {
        for (const auto& [path, bytes] : pack.files) {
            assets_->put(path, bytes);
        }
    }

    [[nodiscard]] ecs::App& app() { return app_; }
    [[nodiscard]] ecs::World& world() { return app_.world(); }
    [[nodiscard]] online::NetState& net() { return app_.world().resource<online::NetState>(); }
    [[nodiscard]] UnitEntities& units() { return app_.world().resource<UnitEntities>(); }
    [[nodiscard]] net::Clock::time_point now() const { return *now_; }
    /// The entity of `unit`, or null.
    [[nodiscard]] ecs::Entity entity(std::uint16_t unit) {
        const auto found = units().units.find(unit);
        return found != units().units.end() ? found->second : ecs::Entity::null();
    }
    /// A component of `unit`'s entity (the unit must have one).
    template <class T>
    [[nodiscard]] const T& get(std::uint16_t unit) {
        return *app_.world().get<T>(entity(unit));
    }

    std::optional<session::GameSession> session;
    protocol::server::UnitRoster roster;
    std::map<std::uint16_t, session::UnitSample> places;
    std::map<std::uint16_t, std::vector<std::uint16_t>> worn;
    static constexpr std::uint16_t local = 1;
    net::Clock::time_point epoch = net::Clock::time_point{} + std::chrono::hours(1);

private:
    ecs::App app_;
    ecs::ManualClock* clock_ = nullptr;
    std::shared_ptr<asset::testing::MemorySource> assets_;
    std::shared_ptr<net::Clock::time_point> now_ =
        std::make_shared<net::Clock::time_point>(epoch + std::chrono::seconds(10));
};

}  // namespace vornhall::play::test
