#include <algorithm>
#include <chrono>
#include <numbers>
#include <string>
#include <vector>

#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/world_to_screen.hpp"

namespace vornhall::play {

using namespace ecs;
using protocol::ChatChannel;

namespace {

namespace bubble_place {
/// Where a widget stands while its speaker is not on screen (logical pixels).
constexpr glm::vec2 off_screen{-1000.0f, -1000.0f};
/// Logical pixels between the projected head and the bubble's bottom centre.
constexpr float above_head = 44.0f;
/// Heights over a crowd figure's and a town NPC's position without one of their own, metres.
constexpr float crowd_height = 2.6f;
constexpr float npc_height = 3.2f;
constexpr float unit_height = 2.6f;
/// The depth of the bubbles' layers: under every interface panel and dialog (depth 0 and
/// above), over the plates of the units they speak over.
constexpr int depth = -1;
/// The bubble's widest and its padding at the sides, logical pixels.
constexpr float max_width = 180.0f;
constexpr float padding_x = 10.0f;
}  // namespace bubble_place

/// What placing reads of the world.
struct BubbleWorld {
    const UnitEntities* units = nullptr;
    const CrowdEntities* crowd = nullptr;
    const PlateHeights* heights = nullptr;
    /// The interface scale.
    float scale = 1.0f;
    const ui::UiSurface* surface = nullptr;
    const render::RenderWorld* stores = nullptr;
    const Query<const transform::Transform&, const Parent*>& transforms;
    const Query<const TownNpc&>& npcs;
};

Duration seconds(double value);
std::string bubble_text(const std::string& text, const std::shared_ptr<const content::Pack>& pack);
std::optional<glm::vec3> anchor_of(const Speaker& speaker, const BubbleWorld& world);
void spawn_bubble(Commands& cmds, const Speaker& speaker, const SpeechBubble& bubble);

}  // namespace

BubbleLook bubble_look(BubbleStyle style) noexcept {
    if (style == BubbleStyle::Group) {
        return BubbleLook{ui::srgba(0.84f, 0.84f, 1.0f, 1.0f), ui::srgba(0.67f, 0.67f, 1.0f, 1.0f),
                          ui::srgba(0.24f, 0.2f, 0.55f, 1.0f), ui::srgba(0.1f, 0.06f, 0.3f, 1.0f)};
    }
    return BubbleLook{ui::srgba(1.0f, 1.0f, 1.0f, 1.0f), ui::srgba(0.84f, 0.85f, 0.88f, 1.0f),
                      ui::srgba(0.25f, 0.25f, 0.28f, 1.0f), ui::srgba(0.05f, 0.05f, 0.05f, 1.0f)};
}

void set_bubble(Bubbles& bubbles, Speaker speaker, SpeechBubble bubble) {
    bubbles.current.insert_or_assign(speaker, std::move(bubble));
}

std::optional<LineBubble> bubble_for_line(const protocol::ChatLine& line, AppState state,
                                          Duration now,
                                          const std::shared_ptr<const content::Pack>& pack,
                                          const UnitEntities* units, const CrowdEntities* crowd) {
    std::optional<BubbleStyle> style;
    if (state == AppState::Town) {
        style = line.channel == ChatChannel::Lobby   ? std::optional(BubbleStyle::Public)
                : line.channel == ChatChannel::Party ? std::optional(BubbleStyle::Group)
                                                     : std::nullopt;
    } else if (state == AppState::Match) {
        style = line.channel == ChatChannel::Spectators ? std::optional(BubbleStyle::Public)
                : line.channel == ChatChannel::Team     ? std::optional(BubbleStyle::Group)
                                                        : std::nullopt;
    }
    if (!style) {
        return std::nullopt;
    }
    // NOTE: the server's ids are only trusted through the scene's own maps: an id that names
    // nothing shown raises no bubble.
    std::optional<Speaker> speaker;
    if (line.speaker_unit) {
        if (units != nullptr && units->units.contains(*line.speaker_unit)) {
            speaker = Speaker::unit(*line.speaker_unit);
        }
    } else if (line.speaker_crowd) {
        if (crowd != nullptr && crowd->figures.contains(*line.speaker_crowd)) {
            speaker = Speaker::crowd(*line.speaker_crowd);
        }
    }
    if (!speaker) {
        return std::nullopt;
    }
    return LineBubble{*speaker, SpeechBubble{bubble_text(line.text, pack), *style,
                                             now + seconds(line_bubble_seconds)}};
}

void bubble_npc_says(MessageReader<NpcSays> said, Res<TimeSource> clock, ResMut<Bubbles> bubbles) {
    if (said.is_empty()) {
        return;
    }
    const Duration now = clock->clock->monotonic();
    for (const NpcSays& says : said.read()) {
        set_bubble(*bubbles, Speaker::npc(says.npc),
                   SpeechBubble{says.text, BubbleStyle::Public, now + seconds(npc_bubble_seconds)});
    }
}

void place_bubbles(Res<TimeSource> clock, ResMut<Bubbles> bubbles, BubbleSpeakers speakers,
                   BubbleScreen display,
                   Query<Entity, const Bubble&, const ui::ComputedNode&, ui::UiTransform&,
                         const Children*, const Parent*, FloatingLabel&,
                         transform::Visibility&>
                       widgets,
                   Query<ui::Text&> texts, Commands cmds) {
    const Duration now = clock->clock->monotonic();
    const BubbleWorld world{
        as_pointer(speakers.units),   as_pointer(speakers.crowd),
        as_pointer(speakers.heights), display.scale ? display.scale->value : 1.0f,
        as_pointer(display.surface),  as_pointer(display.stores),
        display.transforms,           speakers.npcs};
    if (std::ranges::any_of(bubbles.get().current,
                            [&](const auto& entry) { return entry.second.expires <= now; })) {
        std::erase_if(bubbles->current,
                      [&](const auto& entry) { return entry.second.expires <= now; });
    }
    auto camera = display.cameras.get_single();
    if (!camera) {
        return;
    }
    auto [camera_entity, lens] = *camera;
    const std::optional<glm::mat4> placement = fresh_world_matrix(camera_entity, world.transforms);
    const std::optional<ScreenCamera> screen =
        placement ? screen_camera(lens, *placement, world.surface, world.stores) : std::nullopt;
    const float ui_scale = world.scale > 0.0f ? world.scale : 1.0f;

    std::vector<Speaker> shown;
    for (auto [entity, bubble, computed, moved, children, layer, label, visibility] : widgets) {
        const auto entry = bubbles.get().current.find(bubble.speaker);
        if (entry == bubbles.get().current.end() || entry->second.style != bubble.style) {
            // NOTE: the widget hangs in a layer of its own, which goes with it.
            cmds.entity(layer != nullptr ? layer->entity : entity).despawn();
            continue;
        }
        shown.push_back(bubble.speaker);
        if (children != nullptr) {
            for (const Entity child : *children) {
                if (auto text = texts.get(child);
                    text && (*text).get().value != entry->second.text) {
                    (*text)->value = entry->second.text;
                }
            }
        }
        std::optional<glm::vec2> point;
        const std::optional<glm::vec3> anchor = anchor_of(bubble.speaker, world);
        const std::optional<glm::vec2> projected =
            anchor && screen ? screen->project(*anchor) : std::nullopt;
        if (projected) {
            point = *projected / ui_scale - glm::vec2(0.0f, bubble_place::above_head);
            // NOTE: at the distance of a plate over the same head the plate keeps its place,
            // and the bubble rises clear of it.
            const int rank = label_rank(glm::distance(glm::vec3(screen->placement[3]), *anchor)) - 1;
            if (label.get().rank != rank) {
                label->rank = rank;
            }
        }
        // NOTE: the bubble stands under the interface, so where it meets a readout or a panel
        // the labels' settling after the layout hides it until they part, and where it meets a
        // nearer label it rises clear (`client/play/shared/floating_labels.hpp`).
        visibility.set_if_neq(label_visibility(label.get(), true));
        stand_label(label, point, bubble_place::off_screen, computed, moved);
    }
    for (const auto& [speaker, bubble] : bubbles.get().current) {
        if (std::ranges::find(shown, speaker) == shown.end()) {
            spawn_bubble(cmds, speaker, bubble);
        }
    }
}

namespace {

Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

/// The line's text with its links as their labels.
std::string bubble_text(const std::string& text, const std::shared_ptr<const content::Pack>& pack) {
    std::string out;
    for (const ChatPiece& piece : split_link_spans(text, pack)) {
        if (const auto* plain = std::get_if<chat_piece::Text>(&piece)) {
            out += plain->text;
        } else if (const auto* link = std::get_if<chat_piece::Link>(&piece)) {
            out += link->label;
        } else {
            out += broken_link_text;
        }
    }
    return out;
}

/// The world point over the speaker's head (metres, y up); none when the speaker isn't shown.
std::optional<glm::vec3> anchor_of(const Speaker& speaker, const BubbleWorld& world) {
    switch (speaker.kind) {
        case Speaker::Kind::Unit: {
            const auto unit = static_cast<std::uint16_t>(speaker.id);
            if (world.units == nullptr) {
                return std::nullopt;
            }
            const auto found = world.units->units.find(unit);
            if (found == world.units->units.end()) {
                return std::nullopt;
            }
            const std::optional<glm::mat4> body =
                fresh_world_matrix(found->second, world.transforms);
            if (!body) {
                return std::nullopt;
            }
            float height = bubble_place::unit_height;
            if (world.heights != nullptr) {
                if (const auto h = world.heights->heights.find(unit);
                    h != world.heights->heights.end()) {
                    height = h->second;
                }
            }
            return glm::vec3((*body)[3]) + glm::vec3(0.0f, height, 0.0f);
        }
        case Speaker::Kind::Crowd: {
            if (world.crowd == nullptr) {
                return std::nullopt;
            }
            const auto found = world.crowd->figures.find(static_cast<std::uint16_t>(speaker.id));
            if (found == world.crowd->figures.end()) {
                return std::nullopt;
            }
            const std::optional<glm::mat4> body =
                fresh_world_matrix(found->second, world.transforms);
            if (!body) {
                return std::nullopt;
            }
            return glm::vec3((*body)[3]) + glm::vec3(0.0f, bubble_place::crowd_height, 0.0f);
        }
        case Speaker::Kind::Npc: {
            auto npc = world.npcs.get(Entity{static_cast<std::uint32_t>(speaker.id),
                                             static_cast<std::uint32_t>(speaker.id >> 32)});
            if (!npc) {
                return std::nullopt;
            }
            const TownNpc& town_npc = *npc;
            const float height = town_npc.npc.plate_height.value_or(bubble_place::npc_height);
            // NOTE: game coordinates are x east, y north, z up; the world's up is y and its
            // north is -z.
            return glm::vec3(town_npc.point.x, town_npc.elevation + height, -town_npc.point.y);
        }
    }
    return std::nullopt;
}

void spawn_bubble(Commands& cmds, const Speaker& speaker, const SpeechBubble& bubble) {
    const BubbleLook look = bubble_look(bubble.style);
    ui::Node root;
    root.position_type = ui::PositionType::Absolute;
    root.left = ui::px(0);
    root.top = ui::px(0);
    root.max_width = ui::px(bubble_place::max_width);
    root.padding = ui::UiRect::axes(ui::px(bubble_place::padding_x), ui::px(6));
    root.border = ui::UiRect::all(ui::px(1));
    ui::Gradient fill;
    fill.kind = ui::Gradient::Kind::Linear;
    fill.angle = std::numbers::pi_v<float>;
    fill.stops = {ui::ColorStop{look.top, std::nullopt, 0.5f},
                  ui::ColorStop{look.bottom, std::nullopt, 0.5f}};
    ui::UiTransform start;
    start.translation =
        ui::Val2{ui::px(bubble_place::off_screen.x), ui::px(bubble_place::off_screen.y)};
    const Entity layer = spawn_world_layer(cmds);
    cmds.entity(layer).insert(ui::GlobalZIndex{bubble_place::depth});
    const Entity widget =
        cmds.spawn(Bubble{speaker, bubble.style}, DespawnOnExit<InWorld>{InWorld{}}, root, start,
                   ui::BorderRadius::all(ui::px(10)), ui::BackgroundGradient{{fill}},
                   ui::BorderColor::all(look.border),
                   ui::BoxShadow{{ui::ShadowStyle{ui::srgba(0.0f, 0.0f, 0.0f, 0.55f), ui::px(0),
                                                  ui::px(3), ui::px(0), ui::px(6)}}},
                   ui::Pickable::ignore(), FloatingLabel{}, transform::Visibility{})
            .set_parent(layer)
            .id();
    // NOTE: an absolutely placed bubble does not hand its width limit down to the text's
    // measure, so the text wraps at its own: the bubble's less its padding and border (a word
    // longer than that breaks between its letters).
    ui::Node text_node;
    text_node.max_width = ui::px(bubble_place::max_width - 2.0f * (bubble_place::padding_x + 1.0f));
    cmds.spawn(ui::Text{bubble.text}, text_node, ui::TextFont{{}, 13.0f, ui::FontWeight::Normal},
               ui::TextColor{look.text}, ui::TextShadow{look.text, glm::vec2(0.6f, 0.0f)},
               ui::Pickable::ignore())
        .set_parent(widget);
    ui::Node tail;
    tail.position_type = ui::PositionType::Absolute;
    tail.width = ui::px(12);
    tail.height = ui::px(12);
    tail.left = ui::percent(50);
    tail.bottom = ui::px(-7);
    tail.margin.left = ui::px(-6);
    tail.border.right = ui::px(1);
    tail.border.bottom = ui::px(1);
    ui::UiTransform turned;
    turned.rotation = std::numbers::pi_v<float> / 4.0f;
    cmds.spawn(tail, turned, ui::BackgroundColor{look.bottom},
               ui::BorderColor{ui::transparent, look.border, ui::transparent, look.border},
               ui::Pickable::ignore())
        .set_parent(widget);
}

}  // namespace

}  // namespace vornhall::play
