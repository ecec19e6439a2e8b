/*
 * Keeps figures and floating name labels in step with the session's onlooker roster while a match
 * runs, and shows how many are watching. Each frame first matches the entities to the roster, then
 * places the bodies and works out their velocity, from which the animation is chosen; after that
 * the labels are written and stood over the bodies, and the count is filled in and moved clear of
 * other boxes. The systems are chained because later ones read what earlier ones stored:
 * `CrowdEntities` leads from a crowd id to its body, and `CrowdBody` carries velocity, lift,
 * facing and the playing sequence from frame to frame.
 */
#include "client/play/stands/crowd.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/state.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/picking.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/death/ghost.hpp"
#include "client/play/shared/angles.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/play/stands/stands.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/animation/clock.hpp"
#include "client/wc3/animation/feet.hpp"
#include "client/wc3/animation/sequences.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"
#include "content/ticks.hpp"
#include "content/visuals/lookups.hpp"
#include "content/visuals/visuals.hpp"
#include "session/receive.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace ecs;
using transform::Visibility;

namespace {

const std::vector<protocol::Onlooker>* crowd_list(const online::NetState& net) noexcept;
std::optional<std::uint16_t> own_crowd_id(const session::GameSession& session) noexcept;
void spawn_body(Commands& cmds, std::uint16_t id, std::uint8_t class_id,
                const content::ClassEntry& entry, const content::visuals::Visuals* visuals,
                CrowdEntities& crowd);
void spawn_name(Commands& cmds, std::uint16_t id, std::optional<Entity> layer);
void set_visibility(Mut<Visibility>& visibility, Visibility::Mode mode);
std::optional<glm::vec2> normalised(glm::vec2 v) noexcept;

/// The font size of the name labels, logical pixels.
constexpr float name_font = 12.96f;
/// Seconds a jump lasts.
constexpr double jump_length = 0.6;

/// Where a body is this frame, where it looks and how high it jumps.
struct BodyPlace {
    // In the map's ground coordinates; `move_crowd` turns y into the world's negative z when it
    // writes the transform.
    glm::vec2 position{0.0f};
    glm::vec2 look{0.0f};
    // Added on top of the stands' elevation; 0 on the ground.
    float lift = 0.0f;
};

}  // namespace

void CrowdPlugin::build(App& app) const {
    // NOTE: each owner of a floating label brings their settling; the first one adds it.
    if (!app.is_plugin_added<FloatingLabelsPlugin>()) {
        app.add_plugins(FloatingLabelsPlugin{});
    }
    // The crowd's entities are tagged to go with `InWorld`, while the id map is emptied on leaving
    // the match, so the map needs an exit system of its own.
    app.init_resource<CrowdEntities>()
        .init_resource<UnknownCrowdClasses>()
        .add_systems(OnEnter{AppState::Match}, spawn_watch_panel)
        .add_systems(OnExit{AppState::Match}, clear_crowd)
        .configure_sets(Update,
                        sets(CrowdSet{}).in_set(PlaySet::Present).run_if(in_state(AppState::Match)))
        .add_systems(Update, chain(sync_crowd, move_crowd, animate_crowd, write_crowd_names,
                                   place_crowd_names, count_watchers, keep_count_clear)
                                 .in_set(CrowdSet{}));
}

namespace crowd {

glm::vec4 body_team_color() noexcept { return render::srgb_color(0.11f, 0.902f, 0.725f, 1.0f); }

}  // namespace crowd

// --- Rules ---

float jump_lift(double seconds) noexcept {
    const double w = seconds / jump_length;
    // Written as a negation so that NaN also ends up on the ground, together with times before the
    // jump and from its end on.
    if (!(w >= 0.0) || w >= 1.0) {
        return 0.0f;
    }
    return static_cast<float>((1.0 - w) * (4.4 * w));
}

// Chooses where the body turns: along its movement, or against it when it walks backwards. Looking
// along (1, 0) and moving along (-1, 0) gives c = -1, so it backpedals and still faces (1, 0);
// moving along (0, 1) gives c = 0, so it turns sideways and walks forwards.
CrowdHeading crowd_heading(bool was_backpedalling, glm::vec2 look, glm::vec2 velocity) noexcept {
    const std::optional<glm::vec2> unit_look = normalised(look);
    const float speed = glm::length(velocity);
    // Below 0.5 the movement is too slow to give a direction, and from 10 up it is more likely a
    // leap in position than a walk. In both cases, and for a look without direction, the body
    // simply faces its look.
    if (!unit_look || !(speed >= 0.5f) || !(speed < 10.0f)) {
        return CrowdHeading{look, false};
    }
    const glm::vec2 moving = velocity / speed;
    const float c = glm::dot(*unit_look, moving);
    // Two thresholds keep a body near the limit from flipping every frame: at c = -0.3 one that
    // was backpedalling goes on doing so, and one that walked forwards stays forwards.
    const bool backpedal = was_backpedalling ? c < -0.2f : c < -0.35f;
    return CrowdHeading{backpedal ? -moving : moving, backpedal};
}

float crowd_walk_rate(float speed, float move_speed, float scale, float pace,
                      bool backwards) noexcept {
    // The sequence's own speed grows with the model's scale and shrinks with its pace: 3.0 at
    // scale 1.5 and pace 1 makes 4.5 the speed handed on. The pace is a divisor and must not be 0.
    return ghost_walk_rate(speed, move_speed * scale / pace, backwards);
}

// --- Systems ---

void clear_crowd(ResMut<CrowdEntities> crowd) {
    // Only forgets the ids; the entities themselves are despawned by their `InWorld` tag.
    if (!crowd.get().figures.empty()) {
        crowd->figures.clear();
    }
}

namespace watch_panel {
/// The watcher count's place: its distance from the top and from the right edge.
constexpr float top = 14.0f;
constexpr float right = 52.0f;
/// The room it leaves under a box it stands below.
constexpr float below = 8.0f;
}  // namespace watch_panel

void spawn_watch_panel(Commands cmds) {
    // NOTE: a root node takes the whole surface, so the labels and the panel hang in layers
    // of their own that ignore the pointer.
    cmds.spawn(full_size_node(), ui::Pickable::ignore(), ui::GlobalZIndex{-1},
               DespawnOnExit<InWorld>{InWorld{}}, CrowdNameLayer{}, Name{"crowd names"});
    // The count hangs in a second layer without the negative z index of the names' layer, and
    // without `CrowdNameLayer`, so `sync_crowd` finds just one layer for its labels.
    const Entity layer = cmds.spawn(full_size_node(), ui::Pickable::ignore(),
                                    DespawnOnExit<InWorld>{InWorld{}}, Name{"watcher count layer"})
                             .id();
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    // NOTE: the match's corner holds the top-right corner from 14 px down; `keep_count_clear`
    // hangs the count under it, so neither covers the other whatever the corner shows.
    node.top = ui::px(watch_panel::top);
    node.right = ui::px(watch_panel::right);
    node.padding = ui::UiRect{ui::px(10), ui::px(10), ui::px(3), ui::px(3)};
    // Hidden at first; `count_watchers` shows it once the roster holds somebody.
    const Entity panel =
        cmds.spawn(node, Backdrop{22.0f}, Visibility{Visibility::Mode::Hidden}, WatchCount{},
                   Name{"watcher count"})
            .set_parent(layer)
            .id();
    // Starts empty and must be a child of the panel, because `count_watchers` reaches the text
    // through the panel's children.
    cmds.spawn(ui::Text{std::string()}, ui::TextFont{{}, 13.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(0.85f, 0.83f, 0.76f)}, interface_shadow(),
               ui::Pickable::ignore())
        .set_parent(panel);
}

// Compares what the roster asks for with what stands in the world, removes the surplus and spawns
// the rest. It keeps no record of joins and leaves, so a roster replaced as a whole needs no
// special handling.
void sync_crowd(NonSend<online::NetState> net, Res<Content> content,
                OptRes<content::visuals::Visuals> visuals, ResMut<CrowdEntities> crowd,
                ResMut<UnknownCrowdClasses> unknown, CrowdWidgets widgets, Commands cmds) {
    // Crowd id to class id. An id listed twice counts once, with its last class; without a roster
    // the map stays empty and the whole crowd is removed below.
    std::unordered_map<std::uint16_t, std::uint8_t> current;
    if (const std::vector<protocol::Onlooker>* list = crowd_list(*net)) {
        for (const protocol::Onlooker& member : *list) {
            current[member.crowd_id] = member.value;
        }
    }
    // Rebuilt from the living bodies each frame, so an entity despawned elsewhere drops out
    // without being reported.
    crowd->figures.clear();
    for (auto [entity, body] : widgets.bodies) {
        const auto found = current.find(body.id);
        // A member who changed class loses the old body here and gets a new one in the loop below;
        // since the id is no longer in `figures`, it counts as missing.
        if (found != current.end() && found->second == body.class_id) {
            crowd->figures.emplace(body.id, entity);
        } else {
            cmds.despawn(entity);
        }
    }
    // Labels are matched by id alone, so a change of class leaves the label standing.
    std::vector<std::uint16_t> labelled;
    for (auto [entity, name] : widgets.names) {
        if (current.contains(name.id)) {
            labelled.push_back(name.id);
        } else {
            cmds.despawn(entity);
        }
    }
    std::optional<Entity> layer;
    if (auto found = widgets.layers.get_single()) {
        layer = *found;
    }
    for (const auto& [id, class_id] : current) {
        if (crowd.get().figures.contains(id)) {
            continue;
        }
        const content::ClassEntry* entry =
            content->pack ? content::find_class(*content->pack, class_id) : nullptr;
        if (entry != nullptr) {
            spawn_body(cmds, id, class_id, *entry, visuals ? &visuals.get() : nullptr,
                       *crowd);
        } else if (unknown->warned.first(id)) {
            log::warn("stands", "crowd member {} is of class {}, which the content does not hold",
                      id, class_id);
        }
        // A member of an unknown class gets a label too; with no figure to stand over,
        // `place_crowd_names` keeps it hidden.
        if (std::ranges::find(labelled, id) == labelled.end()) {
            spawn_name(cmds, id, layer);
        }
    }
}

// Places each body from one of two sources: the player's own watcher from the local walker, which
// does not wait for snapshots, and the others from the session's crowd history at the render time.
// Velocity, heading and turning are then worked out alike for both.
void move_crowd(NonSend<online::NetState> net, Res<Content> content, Res<MatchMap> map,
                Res<Time> time, OptRes<Spectating> spectating, OptRes<OwnJump> jump,
                Query<CrowdBody&, transform::Transform&, Visibility&> bodies) {
    if (!net->session) {
        return;
    }
    const session::GameSession& session = *net->session;
    // Stays at ground level when the map is not known yet or has no stands.
    float h = 0.0f;
    if (map->index != MatchMap::none && content->pack && map->index < content->pack->maps.size()) {
        if (const auto& stands = content->pack->maps[map->index].stands) {
            h = stands->elevation;
        }
    }
    const net::Clock::time_point now = clock_now(*net);
    const float dt = time->delta_secs();
    // The share of the new velocity mixed in: 0.16 for a 16 ms frame. The cap at 1 keeps frames
    // longer than 0.1 s from overshooting the measured value.
    const float a = std::min(10.0f * dt, 1.0f);
    // The share of the remaining turn made this frame, about 0.30 at 16 ms. The exponential makes
    // the turn take the same time at different frame rates, and a frame of no length turns
    // nothing.
    const float k = 1.0f - std::exp(-dt / 0.045f);
    const std::optional<std::uint16_t> own = own_crowd_id(session);
    const LocalWalker* walker =
        spectating && spectating->in_stands && spectating->walker ? &*spectating->walker : nullptr;
    for (auto [body_ref, placed, visibility] : bodies) {
        CrowdBody& body = *body_ref;
        BodyPlace place;
        if (walker != nullptr && own && body.id == *own) {
            // Places the body along the walker's last step: a `step_time` of 0 gives `position`,
            // minus one tick gives `previous`, and values between blend the two, so the body moves
            // smoothly between ticks.
            const float w = 1.0f + content::ticks_per_second * walker->step_time;
            place.position = glm::vec2(walker->previous.x, walker->previous.y) +
                             glm::vec2(walker->position.x - walker->previous.x,
                                       walker->position.y - walker->previous.y) *
                                 w;
            place.look = glm::vec2(walker->facing.x, walker->facing.y);
            if (jump && jump->at) {
                // A jump stamped later than this frame's clock counts as just begun, with no lift
                // yet.
                const double since =
                    now > *jump->at ? std::chrono::duration<double>(now - *jump->at).count() : 0.0;
                place.lift = jump_lift(since);
            }
        } else {
            const auto member = session::crowd_member_at_render(session, body.id, now);
            // No known place at the render time: the body is hidden and its stored motion stays as
            // it was.
            if (!member) {
                set_visibility(visibility, Visibility::Mode::Hidden);
                continue;
            }
            place.position = glm::vec2(member->second.x, member->second.y);
            place.look = glm::vec2(member->second.facing_x, member->second.facing_y);
            // The jump is timed on the render tick, not the newest one, so that it happens at the
            // spot where the body is drawn at that moment. The difference is in ticks and is
            // divided into seconds for `jump_lift`.
            const std::optional<double> tick = session::render_tick_now(session, now);
            if (member->first.flag && member->first.jumped_at && tick) {
                place.lift =
                    jump_lift((*tick - *member->first.jumped_at) / content::ticks_per_second);
            }
        }
        set_visibility(visibility, Visibility::Mode::Inherited);
        // Needs an earlier position and a frame with some length; otherwise the division would
        // have no meaning and the old velocity stands.
        if (dt > 0.0f && body.last_position) {
            body.velocity = body.velocity * (1.0f - a) +
                            ((place.position - *body.last_position) / dt) * a;
        }
        body.last_position = place.position;
        body.lift = place.lift;
        // Takes the smoothed velocity from just above, so one uneven snapshot does not swing the
        // body round. The result is stored because the next frame's threshold depends on it.
        const CrowdHeading turned = crowd_heading(body.backpedal, place.look, body.velocity);
        body.backpedal = turned.backpedal;
        const glm::vec2 heading = turned.toward;
        const glm::vec3 translation(place.position.x, h + place.lift, -place.position.y);
        if (placed.get().translation != translation) {
            placed->translation = translation;
        }
        // With no direction at all the last rotation stays; atan2 of two zeros would turn the body
        // to angle 0.
        if (heading != glm::vec2(0.0f)) {
            // The angle runs from the x axis towards the map's y. As y is the world's negative z,
            // turning by it about the vertical axis carries +x onto the heading.
            const float target = std::atan2(heading.y, heading.x);
            // Turns the short way round: from 170 to -170 degrees the difference of -340 wraps to
            // 20, so a share of 0.3 leads to 176. A body without a facing yet takes its target at
            // once.
            const float angle =
                body.facing ? wrap_angle(*body.facing + wrap_angle(target - *body.facing) * k)
                            : target;
            body.facing = angle;
            const glm::quat rotation = glm::angleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f));
            if (placed.get().rotation != rotation) {
                placed->rotation = rotation;
            }
        }
    }
}

void animate_crowd(Res<asset::Assets<wc3::ModelAsset>> models,
                   OptRes<content::visuals::Visuals> visuals,
                   Query<CrowdBody&, const wc3::Wc3Model&, const wc3::ModelInstance&,
                         wc3::Wc3Animation&>
                       bodies) {
    for (auto [body, request, instance, animation] : bodies) {
        const wc3::ModelAsset* model = models->get(instance.model);
        // The model has not arrived yet; the body is tried again next frame, still unresolved.
        if (model == nullptr) {
            continue;
        }
        // The sequences are looked up once per body. That is enough because a change of class
        // spawns a new body instead of giving this one another model.
        if (!body.get().is_resolved) {
            body->is_resolved = true;
            body->stand =
                wc3::find_sequence_for(model->sequences, wc3::AnimationKind::Stand, false);
            body->walk = wc3::find_sequence_for(model->sequences, wc3::AnimationKind::Walk, false);
        }
        const CrowdBody& state = body.get();
        const float speed = glm::length(state.velocity);
        // Standing is the fallback: for a slow or jumping body, and for a model without a usable
        // walk. If there is no stand either, the sequence in play is left alone.
        std::optional<std::size_t> chosen = state.stand;
        float rate = 1.0f;
        // A body in the air does not walk, however fast it moves.
        if (!(state.lift > 0.0f) && speed > 0.5f && state.walk &&
            *state.walk < model->sequences.size()) {
            chosen = state.walk;
            const float pace =
                visuals ? content::visuals::walk_pace_of(*visuals, request.path) : 1.0f;
            rate = crowd_walk_rate(speed, model->sequences[*state.walk].move_speed, request.scale,
                                   pace, state.backpedal);
        }
        if (animation.get().rate != rate) {
            animation->rate = rate;
        }
        // Switches only on a change; switching every frame would start the sequence over and hold
        // it at its beginning.
        if (chosen && state.playing != chosen) {
            wc3::switch_sequence(*animation, *chosen, 0.0f);
            body->playing = chosen;
        }
    }
}

// Both queries write `TextColor`, so each excludes the other's marker to keep them from meeting on
// one entity.
void write_crowd_names(
    NonSend<online::NetState> net,
    Query<const CrowdName&, ui::Text&, ui::TextColor&, Without<CrowdTitle>> names,
    Query<const CrowdTitle&, ui::TextSpan&, ui::TextColor&, Without<CrowdName>> titles) {
    const std::vector<protocol::Onlooker>* list = crowd_list(*net);
    if (list == nullptr) {
        return;
    }
    // A roster was found, so the session it lies in exists and can be read without another check.
    const std::optional<std::uint16_t> own = own_crowd_id(*net->session);
    const auto member_of = [&](std::uint16_t id) -> const protocol::Onlooker* {
        const auto found = std::ranges::find(*list, id, &protocol::Onlooker::crowd_id);
        return found != list->end() ? &*found : nullptr;
    };
    for (auto [name, text, colour] : names) {
        const protocol::Onlooker* member = member_of(name.id);
        if (member == nullptr) {
            continue;
        }
        if (text.get().value != member->name) {
            text->value = member->name;
        }
        const ui::Color wanted = own && *own == name.id ? crowd::own_name : crowd::other_name;
        if (colour.get().color != wanted) {
            colour->color = wanted;
        }
    }
    for (auto [title, span, colour] : titles) {
        const protocol::Onlooker* member = member_of(title.id);
        if (member == nullptr) {
            continue;
        }
        // The leading space parts the title from the name before it: "the Patient" becomes " <the
        // Patient>". Without a title the span is emptied and its colour no longer matters.
        const std::string wanted =
            member->title ? fmt::format(" {}", fmt::format("<{}>", member->title->text))
                          : std::string();
        if (span.get().value != wanted) {
            span->value = wanted;
        }
        if (member->title) {
            // Bytes to fractions: 255, 200, 60 become 1.0, about 0.78 and about 0.24.
            const std::array<std::uint8_t, 3>& c = member->title->color;
            const ui::Color tint = ui::srgba(static_cast<float>(c[0]) / 255.0f,
                                             static_cast<float>(c[1]) / 255.0f,
                                             static_cast<float>(c[2]) / 255.0f);
            if (colour.get().color != tint) {
                colour->color = tint;
            }
        }
    }
}

// From the stands every visible body gets its label; a fighter sees only the label of the watcher
// nearest the cursor. The search runs over the bodies first, because the label loop needs its
// winner.
void place_crowd_names(OptRes<Stands> stands, OptRes<input::InputState> input,
                       Res<CrowdEntities> crowd, CrowdScreen display,
                       Query<const CrowdBody&, const Visibility&> bodies,
                       Query<const CrowdName&, const ui::ComputedNode&, ui::UiTransform&,
                             FloatingLabel&, Visibility&, Without<CrowdBody>>
                           labels) {
    auto camera = display.cameras.get_single();
    if (!camera) {
        return;
    }
    auto [camera_entity, lens] = *camera;
    const std::optional<glm::mat4> placement =
        fresh_world_matrix(camera_entity, display.transforms);
    const std::optional<ScreenCamera> screen =
        placement
            ? screen_camera(lens, *placement, display.surface ? &display.surface.get() : nullptr,
                            display.stores ? &display.stores.get() : nullptr)
            : std::nullopt;
    const bool shows_all = stands && stands->watching;
    std::optional<std::uint16_t> hovered;
    const std::optional<glm::vec2> cursor =
        input && screen ? input->cursor_logical() : std::nullopt;
    if (!shows_all && cursor) {
        // Starting from the limit makes it the search radius: whoever is farther from the cursor
        // never becomes the nearest.
        float nearest = crowd::hover_pixels;
        for (const auto& [id, entity] : crowd->figures) {
            auto body = bodies.get(entity);
            auto placed = display.transforms.get(entity);
            // A hidden body still has a transform, from its spawn or its last known place, and
            // must not catch the cursor there.
            if (!body || !placed || std::get<1>(*body).mode == Visibility::Mode::Hidden) {
                continue;
            }
            // The cursor is measured against the chest, the middle of the figure, while the label
            // stands over the head. Bodies have no parent, so their own translation is their place
            // in the world.
            const glm::vec3 chest =
                std::get<0>(*placed).translation + glm::vec3(0.0f, crowd::chest_height, 0.0f);
            const std::optional<glm::vec2> point = screen->project(chest);
            if (!point) {
                continue;
            }
            const float distance = glm::length(*point - *cursor);
            // The second half lets in a body exactly at the limit while nobody is chosen; after
            // that a tie keeps the first one found.
            if (distance < nearest || (distance == nearest && !hovered)) {
                nearest = distance;
                hovered = id;
            }
        }
    }
    const float ui_scale =
        display.scale && display.scale->value > 0.0f ? display.scale->value : 1.0f;
    // The matrix's fourth column is the camera's position.
    const glm::vec3 eye = placement ? glm::vec3((*placement)[3]) : glm::vec3(0.0f);
    for (auto [name, computed, moved, label, visibility] : labels) {
        std::optional<glm::vec2> point;
        glm::vec3 head{0.0f};
        const auto body_entity = crowd->figures.find(name.id);
        if (screen && (shows_all || hovered == name.id) && body_entity != crowd->figures.end()) {
            auto body = bodies.get(body_entity->second);
            auto placed = display.transforms.get(body_entity->second);
            if (body && placed && std::get<1>(*body).mode != Visibility::Mode::Hidden) {
                head = std::get<0>(*placed).translation + glm::vec3(0.0f, crowd::head_height, 0.0f);
                point = screen->project(head);
            }
        }
        // Covers every reason for showing nothing: no usable camera, not the hovered one, no
        // figure, a hidden body or a head that does not project. The label gives up its place as
        // well as its visibility, so it cannot push others aside.
        if (!point) {
            stand_label(label, std::nullopt, std::nullopt, computed, moved);
            set_visibility(visibility, Visibility::Mode::Hidden);
            continue;
        }
        // Ranked by the distance from the eye to the head, so that labels which meet can be told
        // apart by how near their watchers are.
        const int rank = label_rank(glm::distance(eye, head));
        if (label.get().rank != rank) {
            label->rank = rank;
        }
        // NOTE: where it meets another label or a kept-clear box, the labels' settling after
        // the layout moves or hides it.
        stand_label(label, *point / ui_scale, std::nullopt, computed, moved);
        visibility.set_if_neq(label_visibility(label.get(), true));
    }
}

void count_watchers(NonSend<online::NetState> net,
                    Query<Visibility&, const Children*, With<WatchCount>, Without<CrowdBody>,
                          Without<CrowdName>>
                        panels,
                    Query<ui::Text&, Without<CrowdName>> texts) {
    const std::vector<protocol::Onlooker>* list = crowd_list(*net);
    // Counts the roster, not the figures, so members whose class has no body are included.
    const std::size_t n = list != nullptr ? list->size() : 0;
    const std::string line = fmt::format("{} watching", n);
    for (auto [visibility, children] : panels) {
        // With nobody watching the panel is hidden, though its text is still kept at "0 watching".
        set_visibility(visibility, n > 0 ? Visibility::Mode::Inherited : Visibility::Mode::Hidden);
        if (children == nullptr) {
            continue;
        }
        for (const Entity child : *children) {
            if (auto text = texts.get(child); text && (*text).get().value != line) {
                (*text)->value = line;
            }
        }
    }
}

void keep_count_clear(
    Query<ui::Node&, const ui::ComputedNode&, const ui::UiGlobalTransform&, With<WatchCount>>
        panels,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<KeepsCountClear>> corners,
    Local<std::vector<ui::Rect>> boxes) {
    collect_shown_boxes(corners, *boxes);
    for (auto [node, laid_out, placed] : panels) {
        // Not laid out yet; without a size there is nothing to test against the boxes.
        if (laid_out.size.x <= 0.0f || laid_out.size.y <= 0.0f) {
            continue;
        }
        // NOTE: looked at from its own place down, as it is drawn across, so that a count
        // moved below the corner stays there while the corner is as tall.
        const ui::Rect drawn = drawn_box_rect(laid_out, placed);
        stand_clear_below(node, {drawn.min.x, watch_panel::top}, drawn.size(), *boxes,
                          watch_panel::below);
    }
}

namespace {

// Null means there is no session or no roster yet, which is not the same as an empty roster. The
// pointer leads into the session, so callers use it within their run and do not keep it.
const std::vector<protocol::Onlooker>* crowd_list(const online::NetState& net) noexcept {
    if (!net.session || !net.session->match.crowd_roster) {
        return nullptr;
    }
    return &net.session->match.crowd_roster->onlookers;
}

std::optional<std::uint16_t> own_crowd_id(const session::GameSession& session) noexcept {
    if (!session.match.world) {
        return std::nullopt;
    }
    // Only a bystander's seat carries a crowd id. For a fighter the result is empty, so no watcher
    // is moved by the local walker or named in the own colour.
    const auto* seat = std::get_if<protocol::BystanderSeat>(&session.match.world->seat);
    return seat != nullptr ? std::optional<std::uint16_t>(seat->crowd_id) : std::nullopt;
}

void spawn_body(Commands& cmds, std::uint16_t id, std::uint8_t class_id,
                const content::ClassEntry& entry, const content::visuals::Visuals* visuals,
                CrowdEntities& crowd) {
    // Without visuals the model keeps its own size.
    const float scale =
        visuals != nullptr ? content::visuals::class_model_scale(*visuals, class_id) : 1.0f;
    CrowdBody body;
    body.id = id;
    body.class_id = class_id;
    // Spawned hidden at the origin; `move_crowd` shows it once it has a place, so it never stands
    // in the arena's middle for a frame.
    const Entity made =
        cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{fmt::format("crowd member {}", id)},
                   wc3::Wc3Model{entry.model, scale, 1.0f},
                   wc3::TeamColor{crowd::body_team_color()}, wc3::Wc3Animation{}, wc3::Silent{},
                   wc3::PlantedFeet{}, Visibility{Visibility::Mode::Hidden}, transform::Transform{},
                   body)
            .id();
    // Entered at once, so the rest of this frame's systems can find the body without waiting for
    // the next rebuild.
    crowd.figures.emplace(id, made);
}

void spawn_name(Commands& cmds, std::uint16_t id, std::optional<Entity> layer) {
    // NOTE: inside the full-window layer a label takes its text's size; its transform stands
    // it, from the window's top left.
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(0);
    node.top = ui::px(0);
    const ui::TextFont font{{}, name_font, ui::FontWeight::Normal};
    // Starts far outside the window, because its real place is known only after
    // `place_crowd_names` has stood it.
    const Entity label =
        cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, ui::Text{std::string()}, font,
                   ui::TextColor{crowd::other_name}, interface_shadow(), node,
                   ui::UiTransform{ui::Val2{ui::px(-1000.0f), ui::px(-1000.0f)}, glm::vec2(1.0f),
                                   0.0f},
                   Visibility{}, ui::GlobalZIndex{-1}, ui::Pickable::ignore(), FloatingLabel{},
                   CrowdName{id}, Name{fmt::format("crowd name {}", id)})
            .id();
    // A span under the label's text, so the title runs on in the same line with a colour of its
    // own. It bears the same id, which is how `write_crowd_names` finds its member.
    cmds.spawn(ui::TextSpan{std::string()}, font, ui::TextColor{ui::white}, CrowdTitle{id})
        .set_parent(label);
    // Without a layer the label remains a root of its own.
    if (layer) {
        cmds.entity(label).set_parent(*layer);
    }
}

// Reads first and asks for write access only when the mode differs, so a body or label that stays
// as it is goes untouched.
void set_visibility(Mut<Visibility>& visibility, Visibility::Mode mode) {
    if (visibility.get().mode != mode) {
        visibility->mode = mode;
    }
}

// Empty for a zero, NaN or infinite length, so callers can tell "no direction" from a direction;
// (3, 4) gives (0.6, 0.8).
std::optional<glm::vec2> normalised(glm::vec2 v) noexcept {
    const float length = glm::length(v);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return std::nullopt;
    }
    const glm::vec2 unit = v / length;
    if (!std::isfinite(unit.x) || !std::isfinite(unit.y)) {
        return std::nullopt;
    }
    return unit;
}

}  // namespace

}  // namespace vornhall::play
