/*
 * Turns the server's combat events into texts that float over units, and moves those texts until
 * they end. Two systems run back to back in Update: the first collects events, holds back those
 * whose blow has yet to land and spawns a text entity for the rest; the second ages the texts,
 * anchors them over their units on screen, stacks them and despawns the finished ones. They share
 * the Floating component on each text, which carries age, side, lane and early fade from frame to
 * frame. The Sides resource spreads outgoing texts sideways and is replaced when the world is
 * left, while waiting events live in a system local.
 */
#include <optional>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/app/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/combat_text/combat_text.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scene/blows.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/due_entries.hpp"
#include "client/play/shared/own_pets.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/ui.hpp"
#include "session/session.hpp"

namespace vornhall::play::combat_text {

using namespace ecs;

namespace {

/// Where a point of the world lands on the screen: plate heights, the interface's scale and
/// surface and the cameras.
struct CombatTextScreen : ParamGroup {
    // A missing resource here is tolerated in different ways: without heights the default plate
    // height is used, without a scale 1 is used, but without a surface no text is moved or aged at
    // all.
    OptRes<PlateHeights> heights;
    OptRes<ui::UiScale> scale;
    OptRes<ui::UiSurface> surface;
    OptRes<render::RenderWorld> stores;
    Query<Entity, const render::Camera&, With<WorldCamera>> cameras;
    Query<const transform::Transform&, const Parent*> transforms;
};

/// What a number is told from: the session, the content, the settings, the sides, pets and
/// blows.
struct CombatTextSources : ParamGroup {
    NonSend<online::NetState> net;
    Res<Content> content;
    Res<Settings> settings;
    // Mutable because next_side is called on it for each outgoing text.
    ResMut<Sides> sides;
    Res<OwnPets> pets;
    Res<Blows> blows;
    Res<Time> time;
};

/// The full-window layer the texts float in (a root UI node is laid out over the whole
/// window, so each text is a child of this one to take its own size).
struct TextLayer {
    bool operator==(const TextLayer&) const = default;
};

/// Events waiting for a blow, with their due time on the frame clock.
struct Pending {
    // The float is an absolute time in elapsed seconds, not a remaining delay: an event met at
    // 10.0 with 0.3 s left is stored as 10.3.
    std::vector<std::pair<float, protocol::SimEvent>> waiting;
};

void reset_sides(Commands cmds);
void spawn_combat_text(MessageReader<online::ServerEvent> events,
                       MessageReader<replay::Jumped> jumps, CombatTextSources sources,
                       Local<Pending> pending, Local<UnknownAuras> unknown,
                       Query<Entity, With<Floating>> shown, Query<Entity, With<TextLayer>> layers,
                       Commands cmds);
void move_combat_text(NonSend<online::NetState> net, Res<Time> time, OptRes<UnitEntities> units,
                      CombatTextScreen display,
                      Query<Entity, Floating&, ui::TextColor&, ui::UiTransform&,
                            const ui::ComputedNode*, const Children*, Without<ui::TextSpan>>
                          texts,
                      Query<ui::TextColor&, With<ui::TextSpan>> spans, Commands cmds);

void spawn_text(Commands& cmds, Entity layer, const TextLook& made, float side);
Entity layer_of(const Query<Entity, With<TextLayer>>& layers, Commands& cmds);

/// A node's laid-out size in UI px; 0 × 0 before its first layout.
glm::vec2 laid_out(const ui::ComputedNode* computed) {
    // The size is multiplied by the inverse scale factor, so a width of 60 at an inverse factor of
    // 0.5 gives 30.
    return computed != nullptr ? computed->size * computed->inverse_scale_factor : glm::vec2(0.0f);
}

}  // namespace

void CombatTextPlugin::build(App& app) const {
    // The order matters: spawning reads the blow times and moving reads the camera's transform, so
    // both systems wait for the sets that settle these. The chain keeps spawning ahead of moving.
    app.init_resource<Sides>()
        .add_message<replay::Jumped>()
        .add_systems(OnExit{InWorld{}}, reset_sides)
        .add_systems(Update, chain(spawn_combat_text, move_combat_text)
                                 .in_set(PlaySet::Present)
                                 .after(BlowTiming{})
                                 .after(CameraPlaced{}));
}

namespace {

// Only the sides need resetting by hand; the texts and their layer carry DespawnOnExit and go with
// the world.
void reset_sides(Commands cmds) { cmds.insert_resource(Sides{}); }

void spawn_combat_text(MessageReader<online::ServerEvent> events,
                       MessageReader<replay::Jumped> jumps, CombatTextSources sources,
                       Local<Pending> pending, Local<UnknownAuras> unknown,
                       Query<Entity, With<Floating>> shown, Query<Entity, With<TextLayer>> layers,
                       Commands cmds) {
    // NOTE: a replay jump makes every shown text and every waiting blow stale.
    if (!jumps.read().empty()) {
        for (Entity entity : shown) {
            cmds.entity(entity).despawn();
        }
        // Events that arrived in the same frame as the jump are dropped as well, whichever side of
        // the jump they belong to.
        events.clear();
        pending->waiting.clear();
        return;
    }
    const std::optional<session::GameSession>& session = sources.net->session;
    const std::optional<std::uint16_t> own =
        session ? session::local_unit_id(*session) : std::nullopt;
    // Without a local unit or a content pack no event can be told as a text. The events are
    // dropped rather than kept, so numbers from before the player was seated do not burst out
    // later.
    if (!own || !sources.content->pack) {
        events.clear();
        pending->waiting.clear();
        return;
    }
    // Two clocks are in play: waiting events are timed on the frame clock, while blows are timed
    // on the network's clock. The remaining delay is what carries over from one to the other.
    const float now = static_cast<float>(sources.time->elapsed_secs());
    const Instant instant = clock_now(*sources.net);
    // Waiting events that have come due are taken before new ones are read, so they are spawned
    // first and get their sides first.
    std::vector<protocol::SimEvent> due = take_due_entries(pending->waiting, now);
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            // An event without a blow key, or whose blow has no delay left to report, is shown in
            // this frame. The others wait, and are looked at again in the next frame at the
            // earliest, since the due ones were taken above.
            const std::optional<std::uint16_t> key = blow_key(event);
            const std::optional<float> delay =
                key ? blow_delay_left(*sources.blows, *key, instant) : std::nullopt;
            if (delay) {
                pending->waiting.emplace_back(now + *delay, event);
            } else {
                due.push_back(event);
            }
        }
    }
    // Leaving here keeps a quiet frame from creating the text layer, which layer_of would spawn if
    // there were none.
    if (due.empty()) {
        return;
    }
    std::vector<std::uint16_t> pet_units;
    pet_units.reserve(sources.pets->pets.size());
    for (const OwnPet& pet : sources.pets->pets) {
        pet_units.push_back(pet.unit);
    }
    // One lookup serves the whole batch, so all texts of this frame share a parent even when the
    // layer has just been made.
    const Entity layer = layer_of(layers, cmds);
    const Viewer viewer{*own, pet_units, sources.settings->interface.outgoing_numbers,
                        sources.settings->interface.incoming_numbers};
    // An event may give no text, and then it is skipped before a side is asked for. The unknown
    // auras are a system local, so what text_of records there lasts across frames.
    for (const protocol::SimEvent& event : due) {
        const std::optional<TextLook> made =
            text_of(event, viewer, *sources.content->pack, *unknown);
        if (!made) {
            continue;
        }
        // Incoming texts get side 0 and do not call next_side, so hits taken do not disturb the
        // left and right spread of the numbers over a target.
        const float side = made->incoming ? 0.0f : next_side(*sources.sides, made->target);
        spawn_text(cmds, layer, *made, side);
    }
}

// Returns the first layer found and spawns one only when the query is empty, which happens for the
// first text after entering a world because the layer is despawned on leaving it.
Entity layer_of(const Query<Entity, With<TextLayer>>& layers, Commands& cmds) {
    for (Entity layer : layers) {
        return layer;
    }
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.width = ui::percent(100);
    node.height = ui::percent(100);
    return cmds
        .spawn(DespawnOnExit<InWorld>{InWorld{}}, std::move(node), ui::Pickable::ignore(),
               ShownWithoutHud{}, TextLayer{})
        .id();
}

void spawn_text(Commands& cmds, Entity layer, const TextLook& made, float side) {
    ui::Node node;
    // With left and top at zero inside the full-window layer, the transform's translation alone is
    // the text's position.
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(0);
    node.top = ui::px(0);
    // The text starts far off screen because it cannot be centred before its size is known;
    // move_combat_text brings it in after its first layout. Its scale already starts at the pop
    // size.
    const ui::UiTransform placed{{ui::px(-1000.0f), ui::px(-1000.0f)}, glm::vec2(made.pop), 0.0f};
    Floating floating;
    // Keeps the final colour even for a critical hit, which is spawned white below and turns to
    // this colour as color_of follows its age.
    floating.color = made.color;
    floating.incoming = made.incoming;
    floating.target = made.target;
    floating.side = side;
    floating.crit = made.crit;
    floating.from_aura = made.from_aura;
    const Entity root =
        cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, ui::Text{made.text},
                   ui::TextFont{{}, made.font_size, ui::FontWeight::Normal},
                   ui::TextColor{made.crit ? ui::white : made.color},
                   ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), glm::vec2(2.0f, 2.0f)},
                   std::move(node), placed, ui::Pickable::ignore(), ShownWithoutHud{}, floating,
                   Name{"combat text"})
            .set_parent(layer)
            .id();
    // The suffix is a child span at 0.6 of the main size, so 12 beside a 20 font. Being a span of
    // its own, it has its own colour, and move_combat_text must fade it separately.
    if (!made.suffix.empty()) {
        cmds.spawn(ui::TextSpan{made.suffix},
                   ui::TextFont{{}, made.font_size * 0.6f, ui::FontWeight::Normal},
                   ui::TextColor{look::absorbed})
            .set_parent(root);
    }
}

/// Where the anchor of texts over `unit` lies on screen, logical px (48 UI px over the plate
/// point); none when the unit has no placed entity or cannot be seen by the camera.
std::optional<glm::vec2> project_overhead(
    std::uint16_t unit, const UnitEntities& units, const PlateHeights* heights,
    const ScreenCamera& screen, float ui_scale,
    const Query<const transform::Transform&, const Parent*>& transforms) {
    const auto entity = units.units.find(unit);
    if (entity == units.units.end()) {
        return std::nullopt;
    }
    const std::optional<glm::mat4> body = fresh_world_matrix(entity->second, transforms);
    if (!body) {
        return std::nullopt;
    }
    // The default applies both when there is no height resource and when this unit has no entry in
    // it.
    float height = plate_look::default_height;
    if (heights != nullptr) {
        if (const auto found = heights->heights.find(unit); found != heights->heights.end()) {
            height = found->second;
        }
    }
    // Column 3 of the matrix is the unit's position. The height is added along world up, so the
    // unit's own rotation and scale do not tilt or stretch it.
    const std::optional<glm::vec2> at =
        screen.project(glm::vec3((*body)[3]) + glm::vec3(0.0f, height, 0.0f));
    if (!at) {
        return std::nullopt;
    }
    // Screen y grows downwards, hence the minus. The lift is multiplied by the interface scale
    // because the caller divides by it again: at scale 2 it is 96 logical px here and 48 UI px in
    // the end.
    return *at + glm::vec2(0.0f, -motion::anchor_lift * ui_scale);
}

void move_combat_text(NonSend<online::NetState> net, Res<Time> time, OptRes<UnitEntities> units,
                      CombatTextScreen display,
                      Query<Entity, Floating&, ui::TextColor&, ui::UiTransform&,
                            const ui::ComputedNode*, const Children*, Without<ui::TextSpan>>
                          texts,
                      Query<ui::TextColor&, With<ui::TextSpan>> spans, Commands cmds) {
    // Needs exactly one world camera. The negated comparison also turns away a scale factor that
    // is not a number. Returning here or below freezes the texts, as ages advance only in the loop
    // further down.
    auto world_camera = display.cameras.get_single();
    if (!world_camera || !display.surface || !(display.surface->scale_factor > 0.0f)) {
        return;
    }
    auto [camera_entity, camera] = *world_camera;
    const std::optional<glm::mat4> placement =
        fresh_world_matrix(camera_entity, display.transforms);
    if (!placement) {
        return;
    }
    const std::optional<ScreenCamera> screen =
        screen_camera(camera, *placement, as_pointer(display.surface), as_pointer(display.stores));
    // A missing or non-positive scale counts as 1, which keeps the division by it below away from
    // zero.
    const float ui_scale =
        display.scale && display.scale->value > 0.0f ? display.scale->value : 1.0f;
    const float delta = time->delta_secs();
    const std::optional<std::uint16_t> own =
        net->session ? session::local_unit_id(*net->session) : std::nullopt;
    // Without the unit map an empty one is used, so outgoing texts find no target and are
    // despawned, while the player's incoming texts are merely left where they are.
    const UnitEntities no_units;
    const UnitEntities& known = units ? *units : no_units;
    const auto overhead = [&](std::uint16_t unit) -> std::optional<glm::vec2> {
        if (!screen) {
            return std::nullopt;
        }
        return project_overhead(unit, known, as_pointer(display.heights), *screen, ui_scale,
                                display.transforms);
    };

    std::vector<Stacked> entries;
    for (auto [entity, floating, color, placed, computed, children] : texts) {
        Floating& text = *floating;
        text.age += delta;
        // A text ends at its lifetime or when an early fade completes, whichever comes first: an
        // outgoing hit lasts 1.1 s, but one told to fade at 0.3 s is gone at 0.5 s.
        if (text.age >= lifetime(text.incoming, text.crit) || fade_of(text) >= 1.0f) {
            cmds.entity(entity).despawn();
            continue;
        }
        std::optional<glm::vec2> anchor;
        if (text.incoming) {
            // Without a local unit the text hangs at a fixed point of the window in logical px: on
            // a 1280 × 720 surface at factor 1 that is (640, 302.4).
            anchor = own ? overhead(*own)
                         : std::optional<glm::vec2>(display.surface->size /
                                                    display.surface->scale_factor *
                                                    glm::vec2(0.5f, 0.42f));
        } else {
            // A target gone from the map ends its text. A target that is still there but cannot be
            // projected does not: that text is skipped below, keeps ageing and may be placed
            // again.
            if (!known.units.contains(text.target)) {
                cmds.entity(entity).despawn();
                continue;
            }
            anchor = overhead(text.target);
        }
        if (!anchor) {
            continue;
        }
        // From here on positions are in UI px, the unit of the offsets, text sizes and lanes.
        const glm::vec2 point = *anchor / ui_scale;
        // x holds the rise and y the sideways drift, so they swap places when added to the screen
        // point.
        const glm::vec2 moved = rise_and_drift(text);
        // The lane reached last frame is passed in, so stacking continues from there instead of
        // starting over.
        entries.push_back(Stacked{entity, text.age, text.incoming, text.target,
                                  {point.x + moved.y, point.y - moved.x},
                                  laid_out(computed), text.lane});
    }
    // stack_texts may reorder the entries, so crowded must run after it and its flags match the
    // new order. The loop below therefore looks texts up by entity.
    stack_texts(entries, delta);
    const std::vector<bool> fading = crowded(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Stacked& entry = entries[i];
        auto found = texts.get(entry.entity);
        if (!found) {
            continue;
        }
        auto [entity, floating, color, placed, computed, children] = *found;
        Floating& text = *floating;
        // The start of an early fade is set once. Setting it again each frame would restart the
        // fade, and the text would never finish it.
        if (fading[i] && !text.fade_from) {
            text.fade_from = text.age;
        }
        text.lane = entry.lane;
        // Until the first layout the size is zero and the text stays at its off-screen spot.
        if (computed != nullptr && computed->size != glm::vec2(0.0f)) {
            // The anchor is the middle of the top edge, so half the width is taken off; the lane
            // is subtracted to push the text up.
            glm::vec2 corner(entry.at.x - entry.size.x * 0.5f + shake_of(text),
                             entry.at.y - entry.lane);
            corner = snap_to_pixels(corner, computed->inverse_scale_factor);
            // The translation is compared first and written only when it differs, which the
            // snapping to pixels makes less frequent.
            const ui::Val2 translation{ui::px(corner.x), ui::px(corner.y)};
            if (placed.get().translation != translation) {
                placed->translation = translation;
            }
        }
        const ui::Color shown = color_of(text);
        color->color = shown;
        if (children != nullptr) {
            for (const Entity child : *children) {
                // The suffix keeps its own grey and takes just the alpha of the main text, so both
                // fade together. Children that are not text spans are passed over.
                if (auto span = spans.get(child)) {
                    (*span)->color = ui::Color(look::absorbed.r, look::absorbed.g,
                                                  look::absorbed.b, shown.a);
                }
            }
        }
        const glm::vec2 wanted(scale_of(text));
        if (placed.get().scale != wanted) {
            placed->scale = wanted;
        }
    }
}

}  // namespace
}  // namespace vornhall::play::combat_text
