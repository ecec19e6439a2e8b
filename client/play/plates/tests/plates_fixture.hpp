#pragma once
// The nameplates and the off-screen pointers in a match: the frames' match fixture with the
// plates and off-screen plugins, a render world for the pointers' images, the settings, and a
// world camera and unit entities the test places by hand (their stored world transforms are
// kept equal to their own transforms, as the unit entities are roots).
//
//     PlatesMatch m;
//     m.match.add_unit(units::enemy, {3.0f, 0.0f}, 1);
//     m.start();
//     m.put(units::enemy, {0.0f, 0.0f, -10.0f});
//     m.frame();

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/render/camera.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/control/control.hpp"
#include "client/play/frames/tests/frames_match_fixture.hpp"
#include "client/play/offscreen/offscreen.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/plates/plates_internal.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play::test {

class PlatesMatch : public FramesMatch {
public:
    explicit PlatesMatch(content::ClassId hero = classes::mage)
        : FramesMatch(hero, [](ecs::App& made) {
              made.init_resource<render::RenderWorld>();
              made.init_resource<UnitEntities>();
              made.insert_resource(Settings{});
              made.insert_resource(ControlOverlayLink{spawn_control_overlay});
              made.add_plugins(PlatesPlugin{}, OffscreenPlugin{});
          }) {}

    /// Puts the world camera at `eye` looking at `at` (spawned on first use).
    void look(glm::vec3 eye, glm::vec3 at) {
        transform::Transform placed = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
        placed.rotation = glm::quat_cast(glm::mat3(render::look_at(eye, at)));
        if (camera == ecs::Entity::null()) {
            render::Camera lens;
            lens.projection = render::PerspectiveProjection{1.2217305f, 0.1f, 1000.0f};
            camera = world().spawn(lens, WorldCamera{}, placed);
        }
        *world().get_mut<transform::Transform>(camera) = placed;
        world().get_mut<transform::GlobalTransform>(camera)->matrix = placed.to_matrix();
    }

    /// Gives `unit` an entity at `at` (made on first use) and marks `UnitEntities` written.
    ecs::Entity put(std::uint16_t unit, glm::vec3 at) {
        UnitEntities& units = *world().resource_mut<UnitEntities>();
        ecs::Entity entity = ecs::Entity::null();
        if (const auto found = units.units.find(unit); found != units.units.end()) {
            entity = found->second;
        } else {
            entity = world().spawn(transform::Transform{});
            units.units[unit] = entity;
        }
        const transform::Transform placed = transform::Transform::from_xyz(at.x, at.y, at.z);
        *world().get_mut<transform::Transform>(entity) = placed;
        world().get_mut<transform::GlobalTransform>(entity)->matrix = placed.to_matrix();
        return entity;
    }
    /// Takes `unit`'s entity away.
    void drop(std::uint16_t unit) {
        UnitEntities& units = *world().resource_mut<UnitEntities>();
        if (const auto found = units.units.find(unit); found != units.units.end()) {
            world().despawn(found->second);
            units.units.erase(found);
        }
    }

    /// The plate root of `unit`, or null.
    [[nodiscard]] ecs::Entity plate(std::uint16_t unit) { return with_unit<Plate>(unit); }
    /// The entity with `Marker` of `unit`, or null.
    template <class Marker>
    [[nodiscard]] ecs::Entity with_unit(std::uint16_t unit) {
        for (auto [entity, marker] : world().query<ecs::Entity, const Marker&>()) {
            if (marker.unit == unit) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    [[nodiscard]] Settings& settings() { return world().resource<Settings>(); }

    ecs::Entity camera = ecs::Entity::null();
};

}  // namespace vornhall::play::test
