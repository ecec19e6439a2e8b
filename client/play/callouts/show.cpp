// Showing the callouts the server relays to the team: a team chat line, a sound, a banner in
// the banner column, a ping lying on the arena floor and, for an attack on an opponent, a
// mark over that opponent's head; the banners' fade, the mark's placing and the floor pings'
// animation. Banners, pings and marks age on the presentation clock, which follows a replay.

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/clock.hpp"
#include "engine/core/stable_sort.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/base/states.hpp"
#include "client/play/callouts/callouts_internal.hpp"
#include "client/play/input/pointer.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "content/pack/lookups.hpp"
#include "content/sounds/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play::detail {

using namespace vornhall::ecs;
using Mode = transform::Visibility::Mode;
using Instant = MonotonicClock::time_point;

namespace {

// A fourth banner pushes out the one shown earliest, even if its five seconds are not over.
constexpr std::size_t most_banners = 3;
constexpr auto mark_life = std::chrono::seconds(10);
constexpr float banner_life = 5.0f;
constexpr float floor_ping_life = 1.2f;
// Metres above the called point, so the flat square does not lie in the same plane as the floor it
// marks.
constexpr float floor_ping_lift = 0.05f;
// Metres above the unit's origin, used when `PlateHeights` has no entry for the unit.
constexpr float default_plate_height = 2.6f;
constexpr float mark_size = 34.0f;

/// One heard callout.
struct Heard {
    protocol::Callout call;
    std::uint16_t sender = 0;
};

// The clamp matters when the presentation clock moves back. A banner shown at 12 s and looked at
// again at 9 s has age 0, not -3, so it stays fresh and ends when the clock reaches 17 s.
float seconds_between(Instant from, Instant to) {
    return std::max(std::chrono::duration<float>(to - from).count(), 0.0f);
}

// Turns centimetres into renderer metres. The ground's y becomes negative z, because y is up here:
// x 250, y 400, height 30 gives (2.5, 0.3, -4.0).
glm::vec3 world_of(PingPoint point) {
    return {static_cast<float>(point.x) / 100.0f, static_cast<float>(point.height) / 100.0f,
            -static_cast<float>(point.y) / 100.0f};
}

void spawn_banner(Commands& cmds, Entity column, Entity banner, const std::string& sender,
                  const std::string& text, CalloutKind kind, ui::Color name_color,
                  std::optional<render::Handle<render::Image>> picture);
std::optional<render::Handle<render::Image>> sender_portrait(IconInputs inputs,
                                                             const session::GameSession& session,
                                                             const content::Pack& pack,
                                                             std::uint16_t sender);

}  // namespace

// Gathers the callouts first, then handles them one by one in the order heard. Entities spawned
// through `cmds` do not appear in the queries during this run, so `shown` and `standing_marks` are
// kept up to date by hand; otherwise two callouts in one frame would miss each other's banner and
// mark.
void show_callouts(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                   Res<Settings> settings, Res<Content> content, CalloutSay say, CalloutArt art,
                   CalloutWidgets widgets, Commands cmds) {
    std::vector<Heard> heard;
    for (const online::ServerEvent& message : events.read()) {
        const auto* server = std::get_if<protocol::ServerMessage>(&message.event.payload);
        const auto* callout =
            server != nullptr ? std::get_if<protocol::server::TeamCallout>(server) : nullptr;
        if (callout != nullptr) {
            heard.push_back(Heard{callout->call, callout->unit});
        }
    }
    Maybe<Entity> column = widgets.columns.get_single();
    // The events have been read by now and `heard` is local, so callouts that arrive without a
    // session, a content pack or a single banner column are dropped whole, chat line and sound
    // included, and not held back for a later frame.
    if (heard.empty() || !net->session || !column || !content->pack) {
        return;
    }
    const session::GameSession& session = *net->session;
    const content::Pack& pack = *content->pack;
    const Instant now = clock_now(*net);
    std::vector<std::pair<Instant, Entity>> shown;
    for (auto [entity, banner] : widgets.banners) {
        shown.emplace_back(banner.shown_at, entity);
    }
    std::vector<Entity> standing_marks;
    for (const Entity entity : widgets.marks) {
        standing_marks.push_back(entity);
    }
    const std::optional<std::uint16_t> local = session::local_unit_id(session);
    const std::vector<std::uint16_t> opponents = zizor_opponents(&session);
    IconInputs inputs{*art.icons, art.source ? &art.source.get() : nullptr, *art.visuals,
                      sharp_of(art.sharp)};
    for (const Heard& h : heard) {
        // With teammates' callouts switched off only the player's own pass. Without a local unit
        // `local` is empty and equals no sender, so then none pass.
        if (!settings->wheel.teammates && local != h.sender) {
            continue;
        }
        // The entry may be null for a sender who is not in the roster. The callout is still shown,
        // with "Someone" as its name, a white name colour and the callout's icon for a portrait.
        const protocol::RosterEntry* entry = detail::roster_entry(session, h.sender);
        const std::string sender = entry != nullptr ? entry->name : std::string("Someone");
        const CalloutKind kind = heard_kind(h.call);
        const std::string text = callout_text(h.call, session, pack, h.sender, opponents);
        protocol::ChatLine line;
        line.channel = protocol::ChatChannel::Team;
        line.sender = sender;
        line.speaker_unit = h.sender;
        line.text = text;
        say.lines.write(ShowLine{line});
        // The sound is optional: without a loaded record, or a row for this kind, the callout is
        // shown silently.
        if (say.sounds && say.sounds->record) {
            if (const content::sounds::CalloutSound* sound =
                    content::sounds::callout_sound(*say.sounds->record, kind_name(kind))) {
                wc3::SoundCue cue;
                cue.name = sound->row;
                cue.pitch = sound->pitch;
                cue.volume = sound->volume;
                cue.channel = wc3::SoundChannel::Interface;
                say.cues.write(cue);
            }
        }
        ui::Color name_color = ui::white;
        const content::ClassEntry* hero_class = entry != nullptr && entry->class_id
                                                    ? content::find_class(pack, *entry->class_id)
                                                    : nullptr;
        if (hero_class != nullptr) {
            name_color =
                scoreboard::class_color(art.colors ? &art.colors.get() : nullptr, hero_class->id);
        }
        const std::optional<render::Handle<render::Image>> icon =
            callout_icon(inputs, kind_name(kind));
        std::optional<render::Handle<render::Image>> picture =
            sender_portrait(inputs, session, pack, h.sender);
        // The picture is chosen once, at spawning. A portrait that is not ready now leaves the
        // callout's icon in its place for the banner's whole life, and if that is missing too the
        // frame stays empty.
        if (!picture) {
            picture = icon;
        }
        const Entity banner = cmds.spawn(Banner{now}).id();
        spawn_banner(cmds, *column, banner, sender, text, kind, name_color, picture);
        shown.emplace_back(now, banner);
        // The query gives banners in no promised order of age, hence the sort. It must be stable
        // because callouts of one frame share the same `now`, and the earlier heard should leave
        // first. With banners from 1, 2 and 4 s standing, a new one at 6 s removes the one from 1
        // s.
        core::stable_sort(shown, {}, &std::pair<Instant, Entity>::first);
        while (shown.size() > most_banners) {
            cmds.despawn(shown.front().second);
            shown.erase(shown.begin());
        }
        if (const std::optional<PingPoint> point = heard_point(h.call)) {
            transform::Transform at = transform::Transform::from_xyz(0.0f, 0.0f, 0.0f);
            at.translation = world_of(*point) + glm::vec3(0.0f, floor_ping_lift, 0.0f);
            // Starts with no size; `animate_floor_pings` sets scale and rotation from the ping's
            // age and the camera. The icon is handed over as it is now, so a ping whose icon is
            // still loading never gets a material and ages out unseen.
            at.scale = glm::vec3(0.0f);
            cmds.spawn(FloorPing{icon, std::nullopt, now}, at, transform::Visibility{},
                       DespawnOnExit<InWorld>{InWorld{}}, Name{"floor ping"});
        }
        if (const std::optional<std::uint16_t> unit = heard_unit(h.call)) {
            // A new mark replaces the old one even when both name the same unit, which also starts
            // the ten seconds afresh.
            for (const Entity mark : standing_marks) {
                cmds.despawn(mark);
            }
            ui::Node node;
            node.position_type = ui::PositionType::Absolute;
            // Hidden and far off the screen until `place_marks` has worked out a real position, so
            // it cannot flash in a corner first.
            node.left = ui::px(-1000.0f);
            node.top = ui::px(-1000.0f);
            node.width = ui::px(mark_size);
            node.height = ui::px(mark_size);
            EntityCommands mark =
                cmds.spawn(node, Mark{now + mark_life, *unit}, transform::Visibility{Mode::Hidden},
                           ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}});
            if (const auto attack = callout_icon(inputs, kind_name(CalloutKind::Attack))) {
                ui::ImageNode image;
                image.image = *attack;
                mark.insert(image);
            }
            // The list now holds just the new mark, so a further attack callout in this frame
            // despawns that one and does not despawn the old ones twice.
            standing_marks = {mark.id()};
        }
    }
}

// Alpha is not inherited from the banner's row, so it is written to each text and image
// separately. The walk goes two levels down, matching the tree `spawn_banner` builds: the frame
// and the name under the banner, the callout's text under the name. A part nested deeper would
// need a further step here.
void update_banners(NonSend<online::NetState> net, Query<Entity, const Banner&> banners,
                    Query<const Children&> children, Query<ui::TextColor&> texts,
                    Query<ui::ImageNode&> images, Commands cmds) {
    if (banners.is_empty()) {
        return;
    }
    const Instant now = clock_now(*net);
    for (auto [entity, banner] : banners) {
        const float age = seconds_between(banner.shown_at, now);
        if (age >= banner_life) {
            cmds.despawn(entity);
            continue;
        }
        const float alpha = banner_alpha(age);
        const auto fade = [&](Entity e) {
            // Compares through the reading access and writes only on a difference, so the texts
            // and images are not marked as changed during the seconds at full alpha.
            if (auto text = texts.get(e); text && (*text).get().color.a != alpha) {
                (*text)->color.a = alpha;
            }
            if (auto image = images.get(e); image && (*image).get().color.a != alpha) {
                (*image)->color.a = alpha;
            }
        };
        const auto parts = children.get(entity);
        if (!parts) {
            continue;
        }
        for (const Entity part : *parts) {
            fade(part);
            const auto spans = children.get(part);
            if (spans && texts.contains(part)) {
                for (const Entity span : *spans) {
                    fade(span);
                }
            }
        }
    }
}

// Takes life and death from the newest snapshot but the position from the unit's entity, so the
// mark follows the body as it is drawn. A mark that cannot be placed is hidden, not removed, and
// comes back if its unit can be placed again before the expiry.
void place_marks(NonSend<online::NetState> net, Res<UnitEntities> units, MarkScreen view,
                 Query<const transform::GlobalTransform&, Without<render::Camera>> placed,
                 Query<Entity, const Mark&, ui::Node&, transform::Visibility&> marks,
                 Commands cmds) {
    if (marks.is_empty()) {
        return;
    }
    const Instant now = clock_now(*net);
    const protocol::Snapshot* latest =
        net->session ? session::newest_snapshot(*net->session) : nullptr;
    auto camera = view.cameras.get_single();
    // Falls back to 1 for a missing or non-positive scale, since the positions below are divided
    // by it.
    const float ui_scale = view.scale && view.scale->value > 0.0f ? view.scale->value : 1.0f;
    const ui::UiSurface shown = view.surface ? view.surface.get() : ui::UiSurface{};
    ScreenCursor screen;
    // The surface's size is divided by its scale factor to give the size used for projecting: 2560
    // pixels at factor 2 become 1280. The lower bound prevents a division by zero.
    screen.size = shown.size / std::max(shown.scale_factor, 1e-6f);
    for (auto [entity, mark, node, visibility] : marks) {
        // Tested before the placing, so a mark expires on time even while its opponent is dead or
        // out of the snapshot.
        if (now >= mark.expires) {
            cmds.despawn(entity);
            continue;
        }
        std::optional<glm::vec2> at;
        const protocol::UnitState* unit =
            latest != nullptr ? protocol::find_snapshot_unit(*latest, mark.unit) : nullptr;
        const auto holder = units->units.find(mark.unit);
        // Each of these can fail for a while: the unit may be missing from the snapshot, have no
        // health left or have no entity yet, or there may not be exactly one world camera. `at`
        // then stays empty.
        if (unit != nullptr && unit->health != 0 && camera && holder != units->units.end()) {
            if (auto body = placed.get(holder->second)) {
                const auto height = view.heights->heights.find(mark.unit);
                const float h =
                    height != view.heights->heights.end() ? height->second : default_plate_height;
                const auto [camera_at, lens] = *camera;
                at = project_to_screen(lens, camera_at.matrix, screen,
                                       body->translation() + glm::vec3(0.0f, h, 0.0f));
            }
        }
        if (!at) {
            if (visibility.get().mode != Mode::Hidden) {
                visibility->mode = Mode::Hidden;
            }
            continue;
        }
        if (visibility.get().mode == Mode::Hidden) {
            visibility->mode = Mode::Inherited;
        }
        // Converts to interface units, centres the mark across and sets its top 70 units above the
        // projected point. For a point at (960, 300) and scale 1.5 this gives left 640 - 17 = 623
        // and top 200 - 70 = 130, so the mark's lower edge is 36 units above the point.
        const ui::Val left = ui::px(at->x / ui_scale - mark_size / 2.0f);
        const ui::Val top = ui::px(at->y / ui_scale - 70.0f);
        // Written only when the place differs, so a mark that stands still does not count as a
        // changed node.
        if (node.get().left != left || node.get().top != top) {
            node->left = left;
            node->top = top;
        }
    }
}

// Works out one rotation for all pings, then ages each by its own `shown_at`. The material is made
// here and not at spawning, because this system holds the render stores.
void animate_floor_pings(NonSend<online::NetState> net, OptRes<PingMesh> mesh,
                         OptResMut<render::RenderWorld> stores,
                         Query<const transform::GlobalTransform&, With<WorldCamera>> cameras,
                         Query<Entity, FloorPing&, transform::Transform&> pings, Commands cmds) {
    if (pings.is_empty()) {
        return;
    }
    const Instant now = clock_now(*net);
    // The direction kept when there is no single camera or it looks straight down.
    glm::vec2 facing{0.0f, -1.0f};
    if (auto camera = cameras.get_single()) {
        // The matrix's third column is the camera's local +z, and a camera looks along -z, hence
        // the sign. Dropping y leaves the direction across the ground.
        const glm::vec3 forward = -glm::vec3((*camera).matrix[2]);
        const glm::vec2 across(forward.x, forward.z);
        // A camera looking straight down leaves almost no length across the ground, and
        // normalising that would give values that are not finite.
        if (glm::length(across) > 1e-6f) {
            facing = glm::normalize(across);
        }
    }
    // Direction and up vector are level and vertical, so this only turns the square about y: it
    // stays flat while its icon's top points away from the viewer.
    const glm::quat turn = glm::quatLookAtRH(glm::normalize(glm::vec3(facing.x, 0.0f, facing.y)),
                                             glm::vec3(0.0f, 1.0f, 0.0f));
    for (auto [entity, ping, placed] : pings) {
        const float age = seconds_between(ping.get().shown_at, now);
        if (age >= floor_ping_life) {
            cmds.despawn(entity);
            continue;
        }
        // Runs until the ping has a material. The icon is taken out even if the mesh or the stores
        // are missing, so a ping gets one attempt and otherwise ages out undrawn.
        if (!ping.get().material) {
            const std::optional<render::Handle<render::Image>> icon = ping.get().icon;
            if (icon) {
                ping->icon.reset();
            }
            if (mesh && icon && stores) {
                // Each ping needs its own material because the fade is written into its base
                // colour; a shared one would fade all pings together. Blending lets that alpha
                // show, and unlit without fog keeps the icon's own colours whatever the arena's
                // light.
                render::StandardMaterial look;
                look.base_color = glm::vec4(1.0f);
                look.base_color_texture = *icon;
                look.alpha_mode = render::AlphaMode{render::AlphaModeKind::Blend};
                look.unlit = true;
                look.double_sided = true;
                look.cull_mode = render::CullMode::None;
                look.fog_enabled = false;
                look.depth_bias = 10.0f;
                const render::Handle<render::StandardMaterial> material =
                    stores->materials.add(look);
                cmds.entity(entity).insert(render::Mesh3d{mesh->mesh},
                                           render::MeshMaterial3d{material},
                                           render::NotShadowCaster{}, render::NotShadowReceiver{});
                ping->material = material;
            }
        }
        // Works on a copy so that the translation from spawning is kept, and the component is
        // written only if the turn or the scale differs.
        transform::Transform wanted = placed.get();
        wanted.rotation = turn;
        // The mesh is 2 m wide, so the scale of 1.26 at first means 2.52 m across and the later
        // 0.7 means 1.4 m.
        wanted.scale = glm::vec3(floor_ping_scale(age));
        placed.set_if_neq(wanted);
        if (ping.get().material && stores) {
            if (render::StandardMaterial* look = stores->materials.get_mut(*ping.get().material)) {
                look->base_color = glm::vec4(1.0f, 1.0f, 1.0f, floor_ping_alpha(age));
            }
        }
    }
}

namespace {

// Fills a banner entity that the caller has already spawned, whose id the caller also enters in
// its list. `update_banners` relies on the tree built here when it fades the parts.
void spawn_banner(Commands& cmds, Entity column, Entity banner, const std::string& sender,
                  const std::string& text, CalloutKind kind, ui::Color name_color,
                  std::optional<render::Handle<render::Image>> picture) {
    ui::Node row;
    row.flex_direction = ui::FlexDirection::Row;
    row.align_items = ui::AlignItems::Center;
    row.column_gap = ui::px(8);
    cmds.entity(banner).insert(row, ui::Pickable::ignore()).set_parent(column);

    // The border carries the kind's colour, so the kind can be told even when the picture is the
    // sender's portrait.
    ui::Node frame;
    frame.width = ui::px(30);
    frame.height = ui::px(30);
    frame.border = ui::UiRect::all(ui::px(2));
    EntityCommands framed =
        cmds.spawn(frame, ui::BorderColor::all(kind_color(kind)), ui::Pickable::ignore());
    framed.set_parent(banner);
    if (picture) {
        ui::ImageNode image;
        image.image = *picture;
        framed.insert(image);
    }
    const ui::TextFont font{{}, 20.0f, ui::FontWeight::Normal};
    const Entity name = cmds.spawn(ui::Text{sender + ": "}, font, ui::TextColor{name_color},
                                   ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}},
                                   ui::Pickable::ignore())
                            .set_parent(banner)
                            .id();
    // A child of the name's text, not of the row, so both run on as one text while the callout
    // keeps its own colour.
    cmds.spawn(ui::TextSpan{text}, font, ui::TextColor{kind_color(kind)}, ui::Pickable::ignore())
        .set_parent(name);
}

// Gives nothing for a sender without a roster entry or class, for a class the pack does not have,
// and for a portrait in any state but ready; the caller then uses the callout's icon.
std::optional<render::Handle<render::Image>> sender_portrait(IconInputs inputs,
                                                             const session::GameSession& session,
                                                             const content::Pack& pack,
                                                             std::uint16_t sender) {
    const protocol::RosterEntry* entry = detail::roster_entry(session, sender);
    if (entry == nullptr || !entry->class_id ||
        content::find_class(pack, *entry->class_id) == nullptr) {
        return std::nullopt;
    }
    const ImageAnswer answer = class_portrait_image(inputs.icons, inputs.source, inputs.visuals,
                                                    *entry->class_id, inputs.sharp);
    if (answer.state != ArtState::Ready) {
        return std::nullopt;
    }
    return answer.image;
}

}  // namespace

}  // namespace vornhall::play::detail
