#pragma once
// Test support for the effects: an app with the effects plugin over the cast checks' match
// (hero 1 at the origin, the units a test adds), a content pack and visuals a test fills,
// unit entities placed by hand, and effect models "built" by hand from model records the
// test registers by path, so their lives run without the model plugin. Header-only, so the
// benchmarks use it too.
//
//     EffectsFixture f;
//     const content::SpellId bolt = f.add_spell(f.spell("bolt", content::School::Frost));
//     f.looks(bolt).casting = {f.effect("glow.mdx")};
//     f.start();
//     f.send({protocol::event::CastStart{1, bolt, 2, 30}});
//     f.frame();

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/effects/effects.hpp"
#include "client/play/effects/effects_internal.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/server_messages.hpp"

namespace vornhall::play::fx::test {

/// Model files that the folder's tests spawn effects from.
inline constexpr std::string_view glow = "glow.mdx";
inline constexpr std::string_view bolt = "bolt.mdx";
inline constexpr std::string_view splash = "splash.mdx";

/// A sequence of a model's table.
inline wc3::Sequence sequence(std::string_view name, std::uint32_t start, std::uint32_t end,
                              bool looping = false, float move_speed = 0.0f) {
    wc3::Sequence made;
    made.name = std::string(name);
    made.start = start;
    made.end = end;
    made.looping = looping;
    made.move_speed = move_speed;
    return made;
}

/// A beam look of `texture`, 0.5 m wide.
inline content::visuals::Beam beam(std::string texture) {
    content::visuals::Beam made;
    made.texture = std::move(texture);
    made.width = 0.5f;
    return made;
}

/// Damage from `source` to `target`, by a spell or an aura's periodic effect.
inline protocol::event::Damage damage(std::uint16_t source, std::uint16_t target,
                                      std::optional<content::SpellId> spell,
                                      std::optional<content::AuraId> aura) {
    protocol::event::Damage made;
    made.source = source;
    made.target = target;
    made.spell = spell;
    made.aura = aura;
    made.amount = 10;
    return made;
}

/// A model with the three effect sequences of the given lengths in milliseconds (a length
/// of 0 leaves that sequence out), one after the other on the timeline.
inline wc3::ModelAsset effect_model(std::uint32_t birth, std::uint32_t stand, std::uint32_t death,
                                    std::string name = "effect") {
    wc3::ModelAsset model;
    model.name = std::move(name);
    std::uint32_t at = 0;
    const auto add = [&](std::string_view word, std::uint32_t length, bool looping) {
        if (length == 0) {
            return;
        }
        model.sequences.push_back(sequence(word, at, at + length, looping));
        at += length + 100;
    };
    add("Birth", birth, false);
    add("Stand", stand, true);
    add("Death", death, false);
    return model;
}

/// The effects app over a hand-made match.
class EffectsFixture {
public:
    EffectsFixture() {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        app.insert_resource(ecs::TimeStep{std::chrono::milliseconds(100)});
        app.insert_non_send_resource(online::make_net_state(nullptr))
            .add_message<online::ServerEvent>()
            .init_resource<asset::Assets<wc3::ModelAsset>>()
            .init_resource<UnitEntities>();
        // NOTE: as in the application, the world's systems run only while it exists.
        app.configure_sets(ecs::Update,
                           ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
        app.add_plugins(EffectsPlugin{});
    }

    // --- Content ---

    /// A spell of `school`, instant unless a cast kind is set afterwards.
    [[nodiscard]] content::SpellEntry spell(std::string name,
                                            content::School school = content::School::Frost,
                                            std::optional<float> projectile_speed = std::nullopt) {
        content::SpellEntry entry = match.spell(std::move(name));
        entry.school = school;
        entry.projectile_speed = projectile_speed;
        return entry;
    }
    content::SpellId add_spell(content::SpellEntry entry) {
        return match.add_spell(std::move(entry));
    }
    /// The spell's look (made empty on first use).
    content::visuals::SpellLook& looks(content::SpellId spell) { return visuals.spells[spell]; }
    /// An aura of the pack; harmful with a substitute model when `model` is given.
    content::AuraId add_aura(std::optional<std::string> model = std::nullopt, bool harmful = true) {
        const content::AuraId aura = match.add_aura({});
        match.pack.auras[aura].model = std::move(model);
        match.pack.auras[aura].harmful = harmful;
        return aura;
    }
    /// An effect record of `model` with the record's defaults.
    [[nodiscard]] static content::visuals::Effect effect(std::string model) {
        content::visuals::Effect made;
        made.model = std::move(model);
        return made;
    }
    /// A missile look of `model` at height 1.
    [[nodiscard]] static content::visuals::Missile missile(std::string model) {
        content::visuals::Missile made;
        made.model = std::move(model);
        made.height = 1.0f;
        return made;
    }

    // --- The match ---

    /// Adds a unit to the match and shows it by an entity at `at` (world metres).
    ecs::Entity add_unit(std::uint16_t id, glm::vec3 at, std::uint8_t team = 1,
                         std::optional<content::ClassId> hero = std::nullopt) {
        if (id != play::test::units::me) {
            match.add_unit(id, {at.x, -at.z}, team, hero);
        }
        return show(id, at);
    }
    /// Shows a unit (already in the match) by a new entity at `at`.
    ecs::Entity show(std::uint16_t id, glm::vec3 at) {
        transform::Transform placed = transform::Transform::from_xyz(at.x, at.y, at.z);
        transform::GlobalTransform global{placed.to_matrix()};
        const ecs::Entity entity = app.world().spawn(placed, global, wc3::TeamColor{});
        app.world().resource<UnitEntities>().units[id] = entity;
        return entity;
    }
    /// Moves a unit's entity.
    void move(std::uint16_t id, glm::vec3 at) {
        const ecs::Entity entity = unit_entity(id);
        app.world().get_mut<transform::Transform>(entity)->translation = at;
        app.world().get_mut<transform::GlobalTransform>(entity)->matrix =
            app.world().get<transform::Transform>(entity)->to_matrix();
    }
    ecs::Entity unit_entity(std::uint16_t id) {
        return app.world().resource<UnitEntities>().units.at(id);
    }
    /// Puts the content, the visuals and the match into the app and runs one frame.
    void start() {
        // NOTE: the pack cannot be copied; the fixture's match has no more use for it.
        app.insert_resource(Content{std::make_shared<const content::Pack>(std::move(match.pack))});
        app.insert_resource(visuals);
        publish();
        app.world().resource<ecs::NextState<AppState>>().set(AppState::Match);
        app.update();
    }
    /// Publishes the fixture's match (snapshot, roster, world) into the session.
    void publish() { match.sync_into(app.world().resource<online::NetState>().session); }
    /// The session in the app (the fixture's match moves in and out of it on `publish`).
    session::GameSession& session() { return *app.world().resource<online::NetState>().session; }
    /// Makes the session's world the town, or an arena.
    void in_town(bool town = true) { session().match.world->town = town; }

    /// Sends one tick of events.
    void send(std::vector<protocol::SimEvent> events) {
        app.world().write_message(client::test::tick_event(0, std::move(events)));
    }
    /// Sets the frame's time step.
    void step(std::chrono::milliseconds each) { app.insert_resource(ecs::TimeStep{each}); }
    /// Runs one frame, building first the effect models whose model is registered.
    void frame() {
        app.update();
        build_models();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // --- Models ---

    /// Registers the model record shown for `path`.
    void model(const std::string& path, wc3::ModelAsset asset) {
        handles[path] =
            app.world().resource<asset::Assets<wc3::ModelAsset>>().add(std::move(asset));
    }
    /// Gives every unbuilt model request whose path is registered its instance, and fails
    /// those marked to fail.
    void build_models() {
        std::vector<std::pair<ecs::Entity, std::string>> due;
        for (auto [entity, request] :
             app.world().query<ecs::Entity, const wc3::Wc3Model&, ecs::Without<wc3::ModelInstance>,
                               ecs::Without<wc3::FailedModel>>()) {
            due.emplace_back(entity, request.path);
        }
        for (const auto& [entity, path] : due) {
            if (failing.contains(path)) {
                app.world().insert(entity, wc3::FailedModel{});
            } else if (const auto handle = handles.find(path); handle != handles.end()) {
                wc3::ModelInstance instance;
                instance.model = handle->second;
                app.world().insert(entity, std::move(instance));
            }
        }
    }

    // --- Looking ---

    /// The entities whose model request shows `path`.
    std::vector<ecs::Entity> showing(std::string_view path) {
        std::vector<ecs::Entity> found;
        for (auto [entity, request] : app.world().query<ecs::Entity, const wc3::Wc3Model&>()) {
            if (request.path == path) {
                found.push_back(entity);
            }
        }
        return found;
    }
    /// The first entity showing `path`, or a dead entity when none does.
    ecs::Entity first(std::string_view path) {
        const std::vector<ecs::Entity> found = showing(path);
        return found.empty() ? ecs::Entity{} : found.front();
    }
    /// The entities named `name`.
    std::vector<ecs::Entity> named(std::string_view name) {
        std::vector<ecs::Entity> found;
        for (auto [entity, label] : app.world().query<ecs::Entity, const ecs::Name&>()) {
            if (label.value == name) {
                found.push_back(entity);
            }
        }
        return found;
    }
    const EffectLife& life(ecs::Entity entity) { return *app.world().get<EffectLife>(entity); }
    template <class T>
    const T* get(ecs::Entity entity) {
        return app.world().get<T>(entity);
    }
    template <class T>
    bool has(ecs::Entity entity) {
        return app.world().get<T>(entity) != nullptr;
    }
    bool alive(ecs::Entity entity) { return app.world().is_alive(entity); }
    Effects& effects() { return app.world().resource<Effects>(); }

    ecs::App app;
    play::test::MatchFixture match;
    content::visuals::Visuals visuals;
    std::unordered_map<std::string, asset::Handle<wc3::ModelAsset>> handles;
    std::unordered_set<std::string> failing;
};

}  // namespace vornhall::play::fx::test
