// The ping wheel: opening it on the "Communication wheel" binding, following the pointer,
// closing it on a let-go, a click, the right button or Escape, sending its choice within the
// rate limit, and drawing its interface tree.

#include <cmath>
#include <numbers>

#include "client/play/callouts/callouts_internal.hpp"
#include "client/play/shared/action_lookups.hpp"
#include "client/play/input/ground_aim.hpp"
#include "client/play/input/movement.hpp"
#include "client/play/input/pointer.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/settings/key_bindings.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/texts.hpp"
#include "session/requests.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play::detail {

using namespace vornhall::ecs;

namespace {

/// The centre keeps this far from the window's edges (the wheel's radius and a margin).
constexpr float edge_margin = 158.0f;
/// The interface size taken without a window.
constexpr float size_without_window = 300.0f;

constexpr ui::Color gold = ui::srgba(0.85f, 0.68f, 0.25f, 0.9f);
constexpr ui::Color segment_dark = ui::srgba(0.06f, 0.05f, 0.04f, 0.82f);
constexpr ui::Color segment_lit = ui::srgba(0.55f, 0.38f, 0.06f, 0.9f);

// Pointer and window size in interface units, the units in which the wheel's nodes are laid out.
// The pointer is empty when there is no window or no cursor to read.
struct WheelView {
    std::optional<glm::vec2> pointer;
    glm::vec2 size{size_without_window};
};

WheelView view_of(const input::InputState& input, const ui::UiSurface* surface,
                  const ui::UiScale* scale);
void open_wheel(CalloutWheel& wheel, const WheelView& view, const session::GameSession& session,
                const content::Pack& pack, const WheelChoices& choices,
                std::optional<PingPoint> point, std::optional<glm::vec2> pointer);
std::optional<PingPoint> ping_point(
    const input::InputState& input, const ui::UiSurface* surface,
    const session::GameSession& session, net::Clock::time_point now, bool is_under_deck,
    Query<const transform::Transform&, const render::Camera&, With<WorldCamera>>& cameras);
WheelRoot root_of(const CalloutWheel& wheel);
void spawn_wheel_tree(Commands& cmds, const WheelRoot& root, IconInputs inputs);

}  // namespace

// Gives an image only once it is loaded. A callout without an entry in the visuals, and an image
// that is not ready, both give nothing, and the caller then has to draw without an icon.
std::optional<render::Handle<render::Image>> callout_icon(IconInputs inputs,
                                                          std::string_view name) {
    const std::optional<std::string_view> path =
        content::visuals::find_callout_text(inputs.visuals, name);
    if (!path) {
        return std::nullopt;
    }
    const ImageAnswer answer = load_cached_image(inputs.icons, inputs.source, *path);
    if (answer.state != ArtState::Ready) {
        return std::nullopt;
    }
    return answer.image;
}

// Runs the wheel as a small state machine, one step a frame. Closed, it waits for the binding and
// opens; open, it follows the pointer until the binding is let go, a button is clicked or the
// choice is cancelled. Opening returns at once, so a let-go is judged from the next frame on.
// Reads go through `wheel.get()` and writes through `wheel->`, which marks the resource as
// changed.
void drive_callout_wheel(WheelKeys keys, NonSendMut<online::NetState> net, Res<Content> content,
                         WheelScreen screen, OptRes<UnderDeck> under_deck,
                         ResMut<CalloutWheel> wheel, ResMut<CastFeedback> feedback) {
    // NOTE: read first, so that a frame in which nothing happens marks nothing changed.
    const CalloutWheel& before = wheel.get();
    const auto& buttons = keys.input->mouse_buttons;
    // The frame of the release counts as busy too, so the release of a click that closed the wheel
    // still belongs to the wheel.
    const bool is_mouse_busy = buttons.pressed(input::mouse_buttons::left) ||
                               buttons.pressed(input::mouse_buttons::right) ||
                               buttons.just_released(input::mouse_buttons::left) ||
                               buttons.just_released(input::mouse_buttons::right);
    // Starts only while the wheel is open, then carries itself on after it has closed. A left
    // click on the open wheel sets it, it stays set while the button is down and in the frame of
    // the release, and the frame after that clears it. A press begun with the wheel closed never
    // sets it.
    const bool holding_mouse = is_mouse_busy && (before.holding_mouse || before.is_open);
    // `closed_now` lasts from the frame that closes the wheel until this system runs again.
    if (before.closed_now || before.holding_mouse != holding_mouse) {
        wheel->closed_now = false;
        wheel->holding_mouse = holding_mouse;
    }
    const WheelView view = view_of(*keys.input, screen.surface ? &screen.surface.get() : nullptr,
                                   screen.scale ? &screen.scale.get() : nullptr);
    const session::GameSession* session = net.get().session ? &*net.get().session : nullptr;
    if (session == nullptr) {
        if (wheel.get().is_open) {
            wheel->close();
        }
        return;
    }
    const bool is_menu_busy =
        keys.menu &&
        (keys.menu.get().menu_busy() || keys.menu.get().capturing || keys.menu.get().keys_before);
    // Without a hero, or while the menu has the keyboard, an open wheel closes and sends nothing.
    // The check stands before the opening below, so a key pressed for the menu cannot open the
    // wheel either.
    if (!session::local_unit_id(*session) || is_menu_busy) {
        if (wheel.get().is_open) {
            wheel->close();
            wheel->closed_now = true;
        }
        return;
    }
    // Stands in when there is no mouse wheel resource, so the binding can still be tested against
    // keys and buttons.
    const Wheel no_wheel{};
    const ActionInputs inputs =
        inputs_of(*keys.input, keys.mouse_wheel ? keys.mouse_wheel.get() : no_wheel);
    if (!wheel.get().is_open) {
        // The pack is needed because the choices depend on whether the hero uses mana, which
        // `open_wheel()` looks up there.
        if (!binding_is_active(keys.settings->keys, inputs, BoundKind::Callouts, 0) ||
            !content->pack) {
            return;
        }
        const net::Clock::time_point now = clock_now(net.get());
        // The place is fixed at the moment of opening. Later pointer movement picks a segment and
        // leaves the ping where the pointer was at first.
        const std::optional<PingPoint> point =
            ping_point(*keys.input, screen.surface ? &screen.surface.get() : nullptr, *session, now,
                       under_deck && under_deck->under, screen.cameras);
        open_wheel(*wheel, view, *session, *content->pack, keys.settings->wheel, point,
                   view.pointer);
        return;
    }

    // Measured from the wheel's centre, which is not always where the pointer was on opening, as
    // the centre is kept away from the window's edges.
    const std::optional<glm::vec2> offset =
        view.pointer ? std::optional(*view.pointer - wheel.get().centre) : std::nullopt;
    // Worked out before the let-go is tested, so a pointer move and a let-go in the same frame
    // choose the segment the pointer ended on.
    const std::optional<std::size_t> hovered = hovered_segment(offset, wheel.get().choices.size());
    if (hovered != wheel.get().hovered) {
        wheel->hovered = hovered;
    }
    const bool is_cancel = buttons.just_pressed(input::mouse_buttons::right) ||
                           keys.input->keys.just_pressed(input::KeyCode::Escape);
    const bool is_held = is_binding_held(keys.settings->keys.callouts, *keys.input);
    // The wheel stays open as long as the binding is held and neither a click nor a cancel comes
    // in; a left click chooses without waiting for the let-go.
    if (is_held && !buttons.just_pressed(input::mouse_buttons::left) && !is_cancel) {
        return;
    }
    // Taken before `close()`, which ends the state that the choice is read from.
    const std::optional<protocol::Callout> callout = chosen_callout(wheel.get());
    wheel->close();
    wheel->closed_now = true;
    // Returns before the limiter is asked, so a cancelled or empty choice costs no token.
    if (is_cancel || !callout) {
        return;
    }
    const net::Clock::time_point now = clock_now(net.get());
    // A value is the time still to wait, and the callout is dropped with a message; no value means
    // that a token was taken and the callout may go. The limiter is used after `close()`, which
    // must leave it as it is, or the limit would start afresh with each use of the wheel.
    if (const std::optional<std::uint64_t> wait = take_ping_token(wheel->limiter, now)) {
        feedback->push(wait_text(*wait), now);
        return;
    }
    session::send_callout(*net->session, *callout);
}

// Rebuilds the tree as a whole and only when something shown has changed. The root entity carries
// the `WheelRoot` it was built from, and comparing that with the wheel's present state decides
// whether the tree can stay.
void draw_callout_wheel(Res<CalloutWheel> wheel, Query<Entity, const WheelRoot&> roots,
                        ResMut<Icons> icons, OptRes<IconSource> source,
                        Res<content::visuals::Visuals> visuals, Commands cmds) {
    if (!wheel->is_open) {
        for (auto [entity, root] : roots) {
            (void)root;
            cmds.despawn(entity);
        }
        return;
    }
    const WheelRoot wanted = root_of(*wheel);
    // Stays false when there is no root yet, so a wheel that has just opened is drawn by the same
    // path as one that has changed.
    bool is_current = false;
    for (auto [entity, root] : roots) {
        (void)entity;
        is_current = root == wanted;
        break;
    }
    if (is_current) {
        return;
    }
    // The old tree is queued for removal before the new one is queued for spawning, so two wheels
    // are not left on top of each other.
    for (auto [entity, root] : roots) {
        (void)root;
        cmds.despawn(entity);
    }
    spawn_wheel_tree(cmds, wanted, IconInputs{*icons, source ? &source.get() : nullptr, *visuals});
}

namespace {

// Turns window pixels into interface units. A surface of 2560 x 1440 with a scale factor of 2 and
// an interface scale of 1.25 gives 1024 x 576. An interface scale that is missing, zero or
// negative counts as 1.
WheelView view_of(const input::InputState& input, const ui::UiSurface* surface,
                  const ui::UiScale* scale) {
    WheelView view;
    const float ui_scale = scale != nullptr && scale->value > 0.0f ? scale->value : 1.0f;
    if (surface == nullptr) {
        return view;
    }
    // The lower bound keeps a scale factor of zero from dividing by zero.
    view.size = surface->size / std::max(surface->scale_factor, 1e-6f) / ui_scale;
    if (const std::optional<ScreenCursor> cursor = screen_cursor(input, *surface)) {
        // Divided by the interface scale alone, so `screen_cursor()` has to return a position from
        // which the window's scale factor is already gone. Otherwise pointer and size would be in
        // different units.
        view.pointer = cursor->position / ui_scale;
    }
    return view;
}

// Starts from a closed wheel, so nothing of the last use is carried over, then fills in what stays
// fixed while it is open: choices, point, target and centre. Only the hovered segment changes
// after that.
void open_wheel(CalloutWheel& wheel, const WheelView& view, const session::GameSession& session,
                const content::Pack& pack, const WheelChoices& choices,
                std::optional<PingPoint> point, std::optional<glm::vec2> pointer) {
    wheel.close();
    wheel.is_open = true;
    wheel.choices = offer_choices(choices, local_hero_uses_mana(session, pack));
    wheel.point = point;
    // Without a point there is nothing to measure from, and the wheel opens without a target.
    wheel.target = point ? nearest_opponent(session, *point) : std::nullopt;
    const glm::vec2 wanted = pointer.value_or(view.size / 2.0f);
    // With a 1280 x 720 view and the pointer at (1270, 20) the centre becomes (1122, 158). The
    // inner `std::max` keeps the upper bound from falling below the lower one, which `std::clamp`
    // does not allow: a size of 300 would give 142, and both bounds become 158.
    wheel.centre = glm::vec2(
        std::clamp(wanted.x, edge_margin, std::max(view.size.x - edge_margin, edge_margin)),
        std::clamp(wanted.y, edge_margin, std::max(view.size.y - edge_margin, edge_margin)));
    // Taken from the shifted centre. In the example above the offset is (148, -138), not zero, so
    // a segment may be hovered from the very first frame.
    wheel.hovered = hovered_segment(pointer ? std::optional(*pointer - wheel.centre) : std::nullopt,
                                    wheel.choices.size());
}

// Finds the place a ping refers to, by two routes. The first follows the ray under the cursor to
// the ground; if there is no cursor, no single camera, no ray or no hit, the second takes the
// hero's own position. Nothing comes back only when both fail.
std::optional<PingPoint> ping_point(
    const input::InputState& input, const ui::UiSurface* surface,
    const session::GameSession& session, net::Clock::time_point now, bool is_under_deck,
    Query<const transform::Transform&, const render::Camera&, With<WorldCamera>>& cameras) {
    const ui::UiSurface shown = surface != nullptr ? *surface : ui::UiSurface{};
    const std::optional<ScreenCursor> cursor = screen_cursor(input, shown);
    auto camera = cameras.get_single();
    if (cursor && camera) {
        const auto [camera_at, lens] = *camera;
        if (const auto ray = cursor_ray(lens, camera_at.to_matrix(), *cursor)) {
            // The ray is tested twice, as the two results differ where a deck lies over the
            // ground. `choose_aim_point()` picks between them by whether the player is under a
            // deck and by the units in the newest snapshot.
            const std::optional<glm::vec3> with_decks =
                cursor_zizor_point(*ray, session.shapes, false);
            const std::optional<glm::vec3> without_decks =
                cursor_zizor_point(*ray, session.shapes, true);
            if (with_decks && without_decks) {
                const protocol::Snapshot* latest = session::newest_snapshot(session);
                // Before the first snapshot the list of units is empty and the aim is chosen
                // without them.
                const std::span<const protocol::UnitState> units =
                    latest != nullptr ? std::span<const protocol::UnitState>(latest->units)
                                      : std::span<const protocol::UnitState>{};
                return quantise_point(choose_aim_point(*with_decks, *without_decks, is_under_deck,
                                                       units, session::local_unit_id(session)));
            }
        }
    }
    if (const auto local = session::local_unit_state(session, now)) {
        // Points travel in hundredths, so x = 3 m becomes 300. The height is sent as 0 on this
        // route.
        const auto [x, y] =
            protocol::quantize_hundredths(local->first.position.x, local->first.position.y);
        return PingPoint{x, y, 0};
    }
    return std::nullopt;
}

// Holds the state the tree is drawn from. Anything new that the drawing depends on has to be added
// here as well, or a change to it would not lead to a redraw.
WheelRoot root_of(const CalloutWheel& wheel) {
    return WheelRoot{wheel.hovered, wheel.choices, wheel.target, wheel.point, wheel.centre};
}

// Places a node by its own coordinates, outside the parent's layout. It ignores picking, so the
// wheel's parts do not catch the pointer.
Entity child(Commands& cmds, Entity parent, ui::Node node) {
    node.position_type = ui::PositionType::Absolute;
    return cmds.spawn(std::move(node), ui::Pickable::ignore()).set_parent(parent).id();
}

ui::Node box(float left, float top, float width, float height) {
    ui::Node node;
    node.left = ui::px(left);
    node.top = ui::px(top);
    node.width = ui::px(width);
    node.height = ui::px(height);
    return node;
}

// Angles are in turns from straight up, clockwise, hence sine for x and minus cosine for y. The
// root is 300 wide with a border of 2, and children are placed from inside that border, which puts
// the centre at 148 for them and not at 150.
void spawn_wheel_tree(Commands& cmds, const WheelRoot& root, IconInputs inputs) {
    constexpr float tau = 2.0f * std::numbers::pi_v<float>;
    const std::vector<Segment> segments = wheel_segments(root.choices.size());
    ui::Node root_node = box(root.centre.x - 150.0f, root.centre.y - 150.0f, 300.0f, 300.0f);
    root_node.position_type = ui::PositionType::Absolute;
    root_node.border = ui::UiRect::all(ui::px(2));
    ui::Gradient ring;
    ring.kind = ui::Gradient::Kind::Conic;
    // The gradient begins at the first segment's start, and the stops are measured from there. If
    // that start were -0.125, a segment from 0.125 to 0.375 would get its stops at 0.25 and 0.5.
    // An empty list has no first segment, hence the test.
    ring.angle = segments.empty() ? 0.0f : segments.front().start * tau;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const ui::Color color = root.hovered == k ? segment_lit : segment_dark;
        const float from = segments[k].start - segments.front().start;
        const float to = segments[k].end - segments.front().start;
        // Two stops of the same colour fill the segment evenly. Where the next one begins at the
        // same place the colour jumps, which gives a hard edge instead of a blend.
        ring.stops.push_back(ui::ColorStop{color, from, 0.5f});
        ring.stops.push_back(ui::ColorStop{color, to, 0.5f});
    }
    ui::ShadowStyle shadow;
    shadow.color = ui::srgba(0.0f, 0.0f, 0.0f, 0.6f);
    shadow.x_offset = ui::px(0);
    shadow.y_offset = ui::px(4);
    shadow.spread_radius = ui::px(0);
    shadow.blur_radius = ui::px(14);
    // The root keeps `WheelRoot` as a component for the comparison in `draw_callout_wheel()`. It
    // is also bound to `InWorld`, so leaving the world removes a wheel that is still open.
    const Entity top =
        cmds.spawn(root_node, root, ui::BorderColor::all(gold),
                   ui::BorderRadius::all(ui::percent(50)), ui::BoxShadow{{shadow}},
                   ui::BackgroundGradient{{ring}}, ui::GlobalZIndex{30}, ui::Pickable::ignore(),
                   DespawnOnExit<InWorld>{InWorld{}}, Name{"callout wheel"})
            .id();

    for (const Segment& segment : segments) {
        const float a = segment.start * tau;
        // The spoke is placed by its middle, 100 from the centre, and then turned about it. At
        // angle 0 the box has left 147 and top -2 and reaches down to 98, so it runs from the rim
        // to the hub's edge.
        const Entity spoke = child(cmds, top,
                                   box(148.0f + 100.0f * std::sin(a) - 1.0f,
                                       148.0f - 100.0f * std::cos(a) - 50.0f, 2.0f, 100.0f));
        ui::UiTransform turned;
        turned.rotation = a;
        cmds.entity(spoke).insert(ui::BackgroundColor{gold}, turned);
    }
    // The index is used in both lists, so it stops at the shorter one.
    const std::size_t shown = std::min(segments.size(), root.choices.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const CalloutKind kind = root.choices[i];
        const double mid_turns =
            (static_cast<double>(segments[i].start) + static_cast<double>(segments[i].end)) / 2.0;
        const float m = static_cast<float>(mid_turns) * tau;
        // For a segment whose middle is straight up this gives (148, 50). The icon's slot then
        // spans 128 to 168 across and 23 to 63 down, and its label starts at 64, just below.
        const float x = 148.0f + 98.0f * std::sin(m);
        const float y = 148.0f - 98.0f * std::cos(m);
        ui::Node slot_node = box(x - 20.0f, y - 27.0f, 40.0f, 40.0f);
        slot_node.border = ui::UiRect::all(ui::px(1));
        const Entity slot = child(cmds, top, slot_node);
        const ui::Color edge = root.hovered == i ? ui::srgba(1.0f, 0.85f, 0.3f, 1.0f)
                                                 : ui::srgba(0.85f, 0.68f, 0.25f, 0.6f);
        cmds.entity(slot).insert(ui::BackgroundColor{ui::srgba(0.0f, 0.0f, 0.0f, 0.6f)},
                                 ui::BorderColor::all(edge));
        // Without an image the slot stays as a dark framed square, and the label still names the
        // callout.
        if (const auto icon = callout_icon(inputs, kind_name(kind))) {
            ui::Node fill;
            fill.width = ui::percent(100);
            fill.height = ui::percent(100);
            ui::ImageNode image;
            image.image = *icon;
            cmds.spawn(fill, image, ui::Pickable::ignore()).set_parent(slot);
        }
        ui::Node label_node = box(x - 45.0f, y + 14.0f, 90.0f, 0.0f);
        // NOTE: the label is as high as its text; a fixed height of nothing would hide it.
        label_node.height = ui::Val{};
        const Entity label = child(cmds, top, label_node);
        cmds.entity(label).insert(ui::Text{std::string(ring_label(kind))},
                                  ui::TextFont{{}, 12.0f, ui::FontWeight::Normal},
                                  ui::TextColor{ui::srgba(0.95f, 0.9f, 0.8f, 1.0f)},
                                  ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary});
    }

    // Centred on 148 with a radius of 50, so it meets the inner ends of the spokes. Its content is
    // centred by the layout, which is why the text below is spawned as an ordinary child and not
    // through `child()`.
    ui::Node hub_node = box(98.0f, 98.0f, 100.0f, 100.0f);
    hub_node.border = ui::UiRect::all(ui::px(2));
    hub_node.padding = ui::UiRect::all(ui::px(6));
    hub_node.justify_content = ui::JustifyContent::Center;
    hub_node.align_items = ui::AlignItems::Center;
    const Entity hub = child(cmds, top, hub_node);
    cmds.entity(hub).insert(ui::BorderColor::all(gold), ui::BorderRadius::all(ui::percent(50)),
                            ui::BackgroundColor{ui::srgba(0.02f, 0.02f, 0.03f, 0.92f)});
    // The range is tested before `hovered` is used as an index; with nothing hovered, the hub
    // shows how to cancel.
    const bool is_hovering = root.hovered && *root.hovered < root.choices.size();
    const std::string text = is_hovering ? hub_text(root.choices[*root.hovered], root.target)
                                         : std::string("Let go here to cancel");
    const ui::Color color =
        is_hovering ? kind_color(root.choices[*root.hovered]) : ui::srgba(0.7f, 0.7f, 0.7f, 0.45f);
    cmds.spawn(ui::Node{}, ui::Text{text}, ui::TextFont{{}, 11.0f, ui::FontWeight::Normal},
               ui::TextColor{color},
               ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary},
               ui::Pickable::ignore())
        .set_parent(hub);
}

}  // namespace

}  // namespace vornhall::play::detail
