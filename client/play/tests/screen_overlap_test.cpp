// The whole headless client laid out at the supported window sizes in the town (with a target,
// the Heroes list full, the battlemaster's page or the ready prompt open, an NPC's plate over a
// unit's or beside the Heroes panel), at its water with a catch's card up, in arena matches of
// every size (a lone enemy casting, a full 3v3 with auras, a target behind the camera, a teammate
// before it, the gates' first 3 over the plates and the lever), in a Solo Shuffle's round and
// between its rounds, from the stands (a 2v2, as a Solo Shuffle's round is, and a 3v3, the frame
// rate readout on), in a replay and on the scoreboard and its graphs, with the chat scrolled back
// at its full, shortened and shortest heights, and in the picture of a video saved at 1080p with
// the interface mid-fight, with the real interface tree walked for what it draws: no two interface
// elements may cover each other unless the table of meant overlaps says one sits on the other
// (a tooltip over anything, a window over the HUD), and no teammate or enemy frame
// may be drawn shrunk past reading. A failure names both elements and where they meet, or the
// frame and its size.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/toast.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/npcs/plates.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/offscreen/offscreen.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/ready/ready_internal.hpp"
#include "client/play/replay/export.hpp"
#include "client/play/replay/export_choice.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/replay/tests/export_fixture.hpp"
#include "client/play/scenery/markers.hpp"
#include "client/play/scoreboard/graphs.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/chat_messages.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/gates_clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/town_npc.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/play/stands/crowd.hpp"
#include "client/play/warm_up/tests/without_curtain.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/scrollbar.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/ui.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace screen_overlap_test {

// --- The interface's elements ---

/// One element of the interface: a unit frame, a HUD part, a panel, a window, a plate or a
/// bubble, with the elements it sits in.
struct Element {
    std::string name;
    ecs::Entity entity;
    /// The elements it sits in, nearest first.
    std::vector<std::size_t> within;
};

/// One thing an element draws, in logical pixels: a text's glyphs, or a box's fill, frame or
/// border.
struct Drawn {
    std::size_t element = 0;
    ecs::Entity entity;
    bool is_text = false;
    /// A box drawn so faintly that a text under it still reads (a glow, a shade).
    bool is_veil = false;
    ui::Rect rect;
    /// Its place in the draw order: the higher is drawn over the lower.
    std::uint32_t order = 0;
    /// A framed panel's border art, which draws past its box: it may meet another element's
    /// box or art (frames side by side) but no text, and no label over the world.
    bool is_art = false;
};

/// What one screen draws.
struct Drawing {
    std::vector<Element> elements;
    std::vector<Drawn> drawn;
};

std::string_view frame_kind_name(FrameKind kind) {
    switch (kind) {
        case FrameKind::Player: return "player frame";
        case FrameKind::Target: return "target frame";
        case FrameKind::TargetOfTarget: return "target of target frame";
        case FrameKind::Focus: return "focus frame";
        case FrameKind::Party: return "party frame";
        case FrameKind::Zizor: return "arena frame";
        case FrameKind::Pet: return "pet frame";
    }
    return "frame";
}

/// The text a node or its first texted descendant shows, to tell unnamed elements apart.
std::string first_text(ecs::World& world, ecs::Entity entity) {
    if (const ui::Text* text = world.get<ui::Text>(entity);
        text != nullptr && !text->value.empty()) {
        return text->value;
    }
    if (const ecs::Children* children = world.get<ecs::Children>(entity)) {
        for (const ecs::Entity child : *children) {
            std::string found = first_text(world, child);
            if (!found.empty()) {
                return found;
            }
        }
    }
    return {};
}

/// The element name a node starts, if it starts one: a unit frame, a movable HUD part, a
/// plate or bubble over the world, or a named node.
std::optional<std::string> element_name(ecs::World& world, ecs::Entity entity) {
    if (const FrameRoot* frame = world.get<FrameRoot>(entity)) {
        std::string name(frame_kind_name(frame->subject.kind));
        if (frame->subject.kind == FrameKind::Party || frame->subject.kind == FrameKind::Zizor) {
            name += " " + std::to_string(frame->subject.index + 1);
        }
        return name;
    }
    if (const HudMovable* movable = world.get<HudMovable>(entity)) {
        return "HUD part " + std::string(part_label(movable->part));
    }
    if (world.has<Plate>(entity)) {
        return "world plate \"" + first_text(world, entity) + "\"";
    }
    if (world.has<Bubble>(entity)) {
        return "world bubble \"" + first_text(world, entity) + "\"";
    }
    if (const ecs::Name* named = world.get<ecs::Name>(entity)) {
        // NOTE: the labels floating over the world are named "world ..." so that the table of
        // meant overlaps can tell them from the interface's panels.
        const bool is_world = world.has<NpcPlate>(entity) || world.has<ready::ButtonPlate>(entity) ||
                              world.has<CrowdName>(entity);
        return (is_world ? "world " : "") + named->value;
    }
    if (world.has<TooltipLayer>(entity)) {
        return "tooltip";
    }
    if (world.has<OffscreenArrow>(entity)) {
        return "off-screen arrow";
    }
    return std::nullopt;
}

/// Whether the node is a layer that only holds texts standing over things in the world
/// (nameplates, the names of the crowd, the lever's plates): each of its children is an
/// element of its own.
bool is_world_layer(ecs::World& world, ecs::Entity entity) {
    return world.has<PlateLayer>(entity) || world.has<NpcPlateLayer>(entity) ||
           world.has<detail::ReadyPlateLayer>(entity) || world.has<CrowdNameLayer>(entity);
}

/// Whether a node's text shows any letter.
bool shows_text(ecs::World& world, ecs::Entity entity) {
    const ui::Text* text = world.get<ui::Text>(entity);
    return text != nullptr && text->value.find_first_not_of(' ') != std::string::npos;
}

/// Whether a node fills its box: a colour, a gradient, an image, a skin that is not a frame, a
/// backdrop.
bool fills_box(ecs::World& world, ecs::Entity entity) {
    if (const ui::BackgroundColor* fill = world.get<ui::BackgroundColor>(entity);
        fill != nullptr && fill->color.a > 0.02f) {
        return true;
    }
    if (const ui::BackgroundGradient* fill = world.get<ui::BackgroundGradient>(entity);
        fill != nullptr && !fill->gradients.empty()) {
        return true;
    }
    if (const ui::ImageNode* image = world.get<ui::ImageNode>(entity);
        image != nullptr && image->color.a > 0.02f) {
        return true;
    }
    if (const Skin* skin = world.get<Skin>(entity)) {
        return skin->mode != SkinMode::Frame;
    }
    return world.has<Backdrop>(entity);
}

/// How wide the edges a node draws without filling its box are (logical px): its border's
/// width where the border has a colour (as a frame skin without its art is drawn), else half
/// a frame skin's corners. Zero where it draws none.
float edge_width(ecs::World& world, ecs::Entity entity, const ui::ComputedNode& node) {
    const ui::BorderColor* border = world.get<ui::BorderColor>(entity);
    const Skin* skin = world.get<Skin>(entity);
    if (skin != nullptr && skin->mode == SkinMode::Frame && border == nullptr) {
        // NOTE: a frame's art draws its line in the outer half of its corners.
        return skin->size * 0.5f;
    }
    if (border == nullptr || std::max({border->left.a, border->right.a, border->top.a,
                                       border->bottom.a}) <= 0.02f) {
        return 0.0f;
    }
    return std::max({node.border.left, node.border.right, node.border.top, node.border.bottom}) *
           node.inverse_scale_factor;
}

/// Where a text's glyphs lie, physical pixels; none before its glyphs are placed.
std::optional<ui::Rect> glyph_extent(ecs::World& world, ecs::Entity entity,
                                     const ui::ComputedNode& node) {
    const ui::TextLayoutInfo* info = world.get<ui::TextLayoutInfo>(entity);
    if (info == nullptr || info->glyphs.empty()) {
        return std::nullopt;
    }
    glm::vec2 lo{1e9f};
    glm::vec2 hi{-1e9f};
    for (const ui::PositionedGlyph& glyph : info->glyphs) {
        // NOTE: a glyph's box is taken as its em square on the baseline, wide enough for any
        // letter of the interface's font.
        lo = glm::min(lo, glyph.pen - glm::vec2(0.0f, 0.8f * glyph.size));
        hi = glm::max(hi, glyph.pen + glm::vec2(0.6f * glyph.size, 0.25f * glyph.size));
    }
    const glm::vec2 origin = node.top_left() + glm::vec2(node.border.left + node.padding.left,
                                                         node.border.top + node.padding.top);
    return ui::Rect{origin + lo, origin + hi};
}

/// `rect` (physical px, as laid out) where the node draws it, in logical px: moved by the
/// node's transform about its box's middle and clipped as the node is.
ui::Rect as_drawn(ecs::World& world, ecs::Entity entity, const ui::ComputedNode& node,
                  ui::Rect rect) {
    if (const ui::UiGlobalTransform* placed = world.get<ui::UiGlobalTransform>(entity)) {
        // NOTE: a moved HUD part or a placed plate is drawn where its transform puts it, not
        // where it was laid out; the transforms here move and scale, so the corners are enough.
        const glm::vec2 middle = node.rect().center();
        const glm::vec2 a = placed->apply(rect.min - middle);
        const glm::vec2 b = placed->apply(rect.max - middle);
        rect = ui::Rect{glm::min(a, b), glm::max(a, b)};
    }
    if (node.clip) {
        rect = rect.intersect(*node.clip);
    }
    const float k = node.inverse_scale_factor;
    return ui::Rect{rect.min * k, rect.max * k};
}

/// How opaque a node's fill is drawn, 0 to 1.
float fill_opacity(ecs::World& world, ecs::Entity entity) {
    if (const ui::BackgroundColor* fill = world.get<ui::BackgroundColor>(entity);
        fill != nullptr && fill->color.a > 0.02f) {
        return fill->color.a;
    }
    if (const Skin* skin = world.get<Skin>(entity)) {
        return skin->tint.a;
    }
    if (const ui::ImageNode* image = world.get<ui::ImageNode>(entity)) {
        return image->color.a;
    }
    return 1.0f;
}

void record_drawn(ecs::World& world, ecs::Entity entity, const ui::ComputedNode& node,
                  std::size_t element, std::vector<Drawn>& out) {
    // NOTE: a fill drawn at most 0.6 opaque over a text of its element (the shade over a dead
    // or stealthed unit's frame, a button's glow) dims the text and leaves it readable.
    // A scroll area's bottom fade shades its last row to say more follows, and the row scrolls
    // clear of it.
    const bool is_veil = !shows_text(world, entity) &&
                         (fill_opacity(world, entity) <= 0.6f || world.has<toolkit::Fade>(entity));
    const auto add = [&](bool is_text, const ui::Rect& rect) {
        if (!rect.is_empty()) {
            out.push_back(Drawn{element, entity, is_text, is_text ? false : is_veil, rect,
                                node.stack_index});
        }
    };
    if (const Backdrop* backdrop = world.get<Backdrop>(entity)) {
        // NOTE: a framed panel's border art draws past its box (the plain look a missing art
        // falls back on hugs the box); the art is what players see.
        const float reach = panel_art::outset * backdrop->thickness / node.inverse_scale_factor;
        const ui::Rect box = node.rect();
        const ui::Rect art =
            as_drawn(world, entity, node, ui::Rect{box.min - reach, box.max + reach});
        if (!art.is_empty()) {
            out.push_back(Drawn{element, entity, false, false, art, node.stack_index, true});
        }
    }
    if (fills_box(world, entity)) {
        add(false, as_drawn(world, entity, node, node.rect()));
    } else if (const float edge = edge_width(world, entity, node); edge > 0.0f) {
        const ui::Rect box = as_drawn(world, entity, node, node.rect());
        const float w = std::min(edge, 0.5f * std::min(box.size().x, box.size().y));
        add(false, ui::Rect{box.min, {box.max.x, box.min.y + w}});
        add(false, ui::Rect{{box.min.x, box.max.y - w}, box.max});
        add(false, ui::Rect{box.min, {box.min.x + w, box.max.y}});
        add(false, ui::Rect{{box.max.x - w, box.min.y}, box.max});
    }
    if (shows_text(world, entity)) {
        const std::optional<ui::Rect> glyphs = glyph_extent(world, entity, node);
        add(true, as_drawn(world, entity, node, glyphs ? *glyphs : node.rect()));
    }
}

void walk(ecs::World& world, ecs::Entity entity, int depth, std::optional<std::size_t> current,
          Drawing& out) {
    const ui::ComputedNode* node = world.get<ui::ComputedNode>(entity);
    if (node == nullptr || !node->is_visible) {
        return;
    }
    const bool is_layer = is_world_layer(world, entity);
    std::optional<std::string> name = is_layer ? std::nullopt : element_name(world, entity);
    if (!name && !current &&
        (depth == 1 || fills_box(world, entity) || edge_width(world, entity, *node) > 0.0f ||
         shows_text(world, entity))) {
        // NOTE: a panel of a screen layer without a name still counts, under its first text,
        // and so does a root that draws itself.
        name = "unnamed panel \"" + first_text(world, entity) + "\"";
    }
    if (name) {
        Element made{*name, entity, {}};
        if (current) {
            made.within.push_back(*current);
            const std::vector<std::size_t>& outer = out.elements[*current].within;
            made.within.insert(made.within.end(), outer.begin(), outer.end());
        }
        out.elements.push_back(std::move(made));
        current = out.elements.size() - 1;
    }
    if (current) {
        record_drawn(world, entity, *node, *current, out.drawn);
    }
    if (const ecs::Children* children = world.get<ecs::Children>(entity)) {
        const std::vector<ecs::Entity> list = children->list;
        for (const ecs::Entity child : list) {
            // NOTE: a world layer's children are elements of their own, as a screen layer's.
            walk(world, child, is_layer ? 0 : depth + 1, current, out);
        }
    }
}

/// Everything the interface draws, parents before their children: while a video is saved,
/// what it draws into the video's picture (the window shows the export's progress alone).
Drawing interface_drawing(ecs::World& world) {
    Drawing out;
    std::vector<ecs::Entity> roots;
    for (auto [entity, node] : world.query<ecs::Entity, const ui::ComputedNode&>()) {
        const ecs::Parent* parent = world.get<ecs::Parent>(entity);
        if (parent == nullptr || !world.has<ui::ComputedNode>(parent->entity)) {
            roots.push_back(entity);
        }
    }
    if (std::ranges::any_of(roots,
                            [&](ecs::Entity e) { return world.has<ui::UiTargetImage>(e); })) {
        std::erase_if(roots, [&](ecs::Entity e) { return !world.has<ui::UiTargetImage>(e); });
    }
    std::ranges::sort(roots, {},
                      [&](ecs::Entity e) { return world.get<ui::ComputedNode>(e)->stack_index; });
    for (const ecs::Entity root : roots) {
        walk(world, root, 0, std::nullopt, out);
    }
    return out;
}

// --- Meant overlaps ---

/// A pair of elements one of which is meant to sit on the other: an element matches when its
/// name or the name of an element it sits in starts with the text given ("" matches any element
/// of the interface). A label over the world (named "world ...") matches `under` only where
/// `over_world` says so, and then only under the element named `over` itself.
struct MeantOverlap {
    std::string_view over;
    std::string_view under;
    std::string_view why;
    bool over_world = false;
};

// NOTE: keep every entry's reason; an entry waiting for a fix elsewhere says so, and goes
// when that fix lands.
const std::vector<MeantOverlap> meant_overlaps = {
    {"tooltip", "", "a tooltip shows over anything", true},
    {"curtain", "", "the loading curtain covers the whole screen until the world can be shown",
     true},
    {"result dim", "", "the match's result dims the whole screen under its banner", true},
    {"scoreboard", "", "the scoreboard is a window over the HUD"},
    {"game menu", "",
     "the game menu is a window over the HUD, and its shade darkens the whole screen, the labels "
     "over the world too; its panel keeps clear of the labels",
     true},
    {"npc dialog", "",
     "an NPC's page is a window over the HUD, opened by talking to the NPC and closed with "
     "Escape or by walking away; its panel keeps clear of the labels over the world"},
    {"ready prompt", "",
     "the ready prompt of a found match is a window over the HUD that waits for the player's "
     "answer, and its shade darkens the whole screen, the labels over the world too; its panel "
     "keeps clear of the labels",
     true},
    {"off-screen arrow", "off-screen arrow",
     "each arrow stands on the line from the screen's centre towards its enemy, so the arrows of "
     "two enemies in one direction lie on one another; they show no text"},
    {"combat text", "world plate",
     "a number struck rises from the unit's head through its plate and fades within a second",
     true},
};

bool starts(std::string_view name, std::string_view prefix) { return name.starts_with(prefix); }

bool is_over_world(std::string_view name) { return starts(name, "world "); }

/// The names of an element and of the elements it sits in, nearest first.
std::vector<std::string_view> names_of(const std::vector<Element>& elements, std::size_t at) {
    std::vector<std::string_view> out{elements[at].name};
    for (const std::size_t outer : elements[at].within) {
        out.push_back(elements[outer].name);
    }
    return out;
}

bool is_meant(const std::vector<Element>& elements, std::size_t a, std::size_t b) {
    const auto covers = [&](const MeantOverlap& meant, std::size_t over, std::size_t under) {
        const std::vector<std::string_view> overs = names_of(elements, over);
        const std::vector<std::string_view> unders = names_of(elements, under);
        if (is_over_world(unders.front())) {
            return meant.over_world && overs.front() == meant.over &&
                   starts(unders.front(), meant.under);
        }
        return std::ranges::any_of(overs,
                                   [&](std::string_view n) { return starts(n, meant.over); }) &&
               std::ranges::any_of(unders,
                                   [&](std::string_view n) { return starts(n, meant.under); });
    };
    return std::ranges::any_of(meant_overlaps, [&](const MeantOverlap& meant) {
        return covers(meant, a, b) || covers(meant, b, a);
    });
}

/// Two rectangles overlapping by more than `by` pixels both ways.
std::optional<ui::Rect> meeting(const ui::Rect& a, const ui::Rect& b, float by = 1.0f) {
    const ui::Rect both = a.intersect(b);
    if (both.size().x > by && both.size().y > by) {
        return both;
    }
    return std::nullopt;
}

/// Whether two texts are one text's outline: the same letters drawn a pixel or two apart.
bool is_outline(ecs::World& world, const Drawn& a, const Drawn& b) {
    const ui::Text* ta = world.get<ui::Text>(a.entity);
    const ui::Text* tb = world.get<ui::Text>(b.entity);
    return a.is_text && b.is_text && ta != nullptr && tb != nullptr && ta->value == tb->value &&
           glm::length(a.rect.min - b.rect.min) <= 3.0f &&
           glm::length(a.rect.max - b.rect.max) <= 3.0f;
}

std::string describe(const ui::Rect& r) {
    std::ostringstream out;
    out << "(" << r.min.x << ", " << r.min.y << ") to (" << r.max.x << ", " << r.max.y << ")";
    return out.str();
}

/// Whether `ancestor` is `entity` or holds it.
bool holds(ecs::World& world, ecs::Entity ancestor, ecs::Entity entity) {
    for (std::optional<ecs::Entity> at = entity; at;) {
        if (*at == ancestor) {
            return true;
        }
        const ecs::Parent* parent = world.get<ecs::Parent>(*at);
        at = parent != nullptr ? std::optional(parent->entity) : std::nullopt;
    }
    return false;
}

/// What a drawn thing is, for a failure's message.
std::string what(ecs::World& world, const Drawing& drawing, const Drawn& d) {
    const std::string element = "\"" + drawing.elements[d.element].name + "\"";
    if (!d.is_text) {
        const char* kind = world.has<ui::BackgroundColor>(d.entity)      ? "colour"
                           : world.has<ui::BackgroundGradient>(d.entity) ? "gradient"
                           : world.has<Skin>(d.entity)                   ? "skin"
                           : world.has<ui::ImageNode>(d.entity)          ? "image"
                           : d.is_art                                    ? "frame art"
                           : world.has<Backdrop>(d.entity)               ? "backdrop"
                                                                         : "edge";
        return element + " (" + kind + " " + describe(d.rect) + ")";
    }
    const ui::Text* text = world.get<ui::Text>(d.entity);
    return "the text \"" + (text != nullptr ? text->value : std::string()) + "\" of " + element;
}

/// Whether two drawn things of two elements that meet count as covering each other, as far as
/// the frame art goes: a framed panel's art drawn past its box may meet another panel's box or
/// art (the frames' edges touch), but it hides a text it meets by more than a glyph's margin, and
/// a label over the world meeting it covers the panel.
bool counts_art(const std::vector<Element>& elements, const Drawn& a, const Drawn& b) {
    if (!a.is_art && !b.is_art) {
        return true;
    }
    const Drawn& other = a.is_art ? b : a;
    if (other.is_text) {
        return meeting(a.rect, b.rect, 2.5f).has_value();
    }
    const auto is_world = [&](const Drawn& d) {
        return elements[d.element].name.starts_with("world ");
    };
    return is_world(a) != is_world(b);
}

/// Every overlap that hides or crowds what the screen shows: any two drawn things of two
/// elements neither of which sits in the other, unless one is meant to sit on the other; and
/// within an element, a text that another text meets or that a box drawn after it covers (a
/// box the text stands in is its background).
std::vector<std::string> overlaps(ecs::World& world, const Drawing& drawing) {
    const std::vector<Element>& elements = drawing.elements;
    const auto nested = [&](std::size_t i, std::size_t j) {
        return i == j || std::ranges::find(elements[j].within, i) != elements[j].within.end() ||
               std::ranges::find(elements[i].within, j) != elements[i].within.end();
    };
    std::vector<std::string> found;
    std::set<std::pair<std::size_t, std::size_t>> reported;
    std::set<std::pair<ecs::Entity, ecs::Entity>> reported_texts;
    for (std::size_t i = 0; i < drawing.drawn.size(); ++i) {
        for (std::size_t j = i + 1; j < drawing.drawn.size(); ++j) {
            const Drawn& a = drawing.drawn[i];
            const Drawn& b = drawing.drawn[j];
            if (a.entity == b.entity) {
                continue;
            }
            const std::optional<ui::Rect> met = meeting(a.rect, b.rect);
            if (!met) {
                continue;
            }
            if (!nested(a.element, b.element)) {
                const auto pair = std::minmax(a.element, b.element);
                if (is_meant(elements, a.element, b.element) || reported.contains(pair) ||
                    !counts_art(elements, a, b)) {
                    continue;
                }
                reported.insert(pair);
                found.push_back(what(world, drawing, a) + " and " + what(world, drawing, b) +
                                " meet at " + describe(*met));
                continue;
            }
            // NOTE: within an element a glyph's em square may reach a pixel or two past its
            // letter onto an edge beside it, so a text is under a box or a text of its own
            // element only where they meet by more than that.
            if ((!a.is_text && !b.is_text) || a.is_art || b.is_art ||
                !meeting(a.rect, b.rect, 2.5f) || is_outline(world, a, b)) {
                continue;
            }
            const Drawn& low = a.order <= b.order ? a : b;
            const Drawn& high = a.order <= b.order ? b : a;
            // NOTE: a text drawn over a box of its own element (a bar's label, a button's
            // caption) is meant; a box drawn over a text hides it, and two texts crowd.
            const bool hides = low.is_text && !high.is_veil &&
                               !holds(world, high.entity, low.entity) &&
                               !holds(world, low.entity, high.entity);
            const auto pair = std::minmax(a.entity, b.entity);
            if (!hides || reported_texts.contains(pair)) {
                continue;
            }
            reported_texts.insert(pair);
            found.push_back(what(world, drawing, low) + " is under " +
                            what(world, drawing, high) + " at " + describe(*met));
        }
    }
    return found;
}

// --- The screens ---

constexpr std::uint16_t player_unit = 1;

struct WindowSize {
    glm::vec2 size;
};

/// Takes the loading curtain away in the frame it is raised, as if the world were ready at
/// once: the headless client has no scenery to wait for, so its curtain would stay over every
/// screen until its time-out, and the arena's camera would wait behind it for the fly-over the
/// player sees before the gates open.
void lift_curtains_at_once(ecs::Commands cmds,
                           ecs::Query<ecs::Entity, const warm_up::Curtain&> curtains) {
    for (auto [entity, curtain] : curtains) {
        cmds.entity(entity).despawn();
    }
}

/// The client on a window of `size` with the interface laid out each frame and the world shown
/// as soon as it is entered.
std::unique_ptr<online::test::ScriptedClient> client_on(
    std::shared_ptr<const scripted::Scenario> scenario, glm::vec2 size) {
    return std::make_unique<online::test::ScriptedClient>(
        std::move(scenario), [size](ecs::App& app) {
            app.add_plugins(transform::TransformPlugin{}, input::InputPlugin{}, ui::UiPlugin{});
            app.world().insert_resource(ui::UiSurface{size, 1.0f});
            app.world().init_resource<render::RenderWorld>();
            app.add_systems(ecs::Update, lift_curtains_at_once);
        });
}

std::shared_ptr<const scripted::Scenario> built(scripted::ScenarioBuilder builder) {
    auto made = std::move(builder).build();
    EXPECT_TRUE(made.has_value());
    return made ? *made : nullptr;
}

/// An arena match of `per_team` heroes a side, the player a hunter; the enemies cast and
/// carry auras, the player's team-mates carry auras, so every frame shows its fullest.
/// `arrange` may stand the heroes elsewhere than at their spawn points.
std::shared_ptr<const scripted::Scenario> arena_of(
    int per_team, std::uint64_t preparation = 30,
    const std::function<void(scripted::ScenarioBuilder&)>& arrange = {}) {
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "arena");
    b.arena("nagrand");
    const std::vector<scripted::HeroOptions> friends = {
        {1, 0, "hunter", "beast_mastery", "Ana", false},
        {2, 0, "priest", "discipline", "Cleric", true},
        {3, 0, "warlock", "affliction", "Vex", true},
    };
    const std::vector<scripted::HeroOptions> foes = {
        {4, 1, "warlock", "affliction", "Bo", false},
        {5, 1, "rogue", "subtlety", "Shade", true},
        {6, 1, "mage", "frost", "Ice", true},
    };
    for (int i = 0; i < per_team; ++i) {
        b.hero(friends[i]).hero(foes[i]);
    }
    if (arrange) {
        arrange(b);
    }
    b.pet(9, 1, "hunter.wolf").play_as(player_unit).match(preparation).ready_replies();
    b.combat(31, true).cast(40, 4, "warlock.drain_life", 1);
    for (int i = 0; i < per_team; ++i) {
        const auto ally = friends[i].unit;
        const auto foe = foes[i].unit;
        for (const char* aura : {"mage.chilled", "priest.power_word_shield"}) {
            b.aura(35, ally, aura, ally);
            b.aura(35, foe, aura, foe);
        }
    }
    return built(std::move(b));
}

/// A Solo Shuffle's round of 2v2 `round` of six, before its gates open (the round shown in the
/// corner), or once decided with the standing on the scoreboard between rounds.
std::shared_ptr<const scripted::Scenario> shuffle_round(std::uint8_t round, bool decided) {
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "arena");
    b.arena("nagrand");
    b.hero({1, 0, "hunter", "beast_mastery", "Ana", false})
        .hero({2, 0, "priest", "discipline", "Cleric", true})
        .hero({4, 1, "warlock", "affliction", "Bo", false})
        .hero({5, 1, "rogue", "subtlety", "Shade", true});
    b.play_as(player_unit).match(decided ? 30 : 600).ready_replies();
    protocol::ShuffleProgress progress{round, 6, {}, false, std::nullopt};
    for (const std::uint16_t unit : {1, 2, 4, 5}) {
        const auto won = static_cast<std::uint8_t>(unit < 4 ? round - 1 : 0);
        progress.records.push_back({unit, won, static_cast<std::uint8_t>(round - 1 - won), 0});
    }
    b.send(2, progress);
    if (decided) {
        b.at(120, [progress](scripted::ScriptRun& run) {
            const protocol::MatchPhase over{protocol::phase::Over{0, run.server_tick()}};
            run.set_phase(over);
            run.emit(protocol::event::Phase{over});
            protocol::MatchResult result;
            result.winner = 0;
            result.match_id = run.scenario().world ? run.scenario().world->entry.world : 0;
            result.length = run.server_tick() - run.scenario().start_tick;
            for (const std::uint16_t id : run.unit_ids()) {
                result.stats.push_back(protocol::UnitStatsEntry{id, {}});
            }
            result.shuffle = progress;
            for (protocol::ShuffleRecord& record : result.shuffle->records) {
                record.unit < 4 ? ++record.won : ++record.lost;
            }
            run.send(protocol::server::MatchOver{std::move(result)});
        });
    }
    return built(std::move(b));
}

struct Screen {
    std::string name;
    std::function<std::shared_ptr<const scripted::Scenario>()> scenario;
    /// Plays the client to the screen; whether it got there.
    std::function<bool(online::test::ScriptedClient&)> reach;
};

bool reach_town(online::test::ScriptedClient& c) {
    c.app.go(AppState::Lobby);
    return c.app.settle() && c.play_until([&] { return c.app.state() == AppState::Town; }) &&
           !c.play_until([] { return false; }, 120);
}

/// The world point `distance` metres from the world camera on the ray through `at` (logical
/// px); none before the camera is placed.
std::optional<glm::vec3> world_point_at(online::test::ScriptedClient& c, glm::vec2 at,
                                        float distance) {
    std::optional<glm::vec3> point;
    const ecs::SystemResult looked = c.world().run_system_once(
        [&](ecs::Query<ecs::Entity, const render::Camera&, ecs::With<WorldCamera>> cameras,
            ecs::Query<const transform::Transform&, const ecs::Parent*> transforms,
            ecs::Res<ui::UiSurface> surface) {
            for (auto [camera, lens] : cameras) {
                const std::optional<glm::mat4> placed = fresh_world_matrix(camera, transforms);
                const std::optional<render::Ray> ray =
                    placed ? render::viewport_to_world(lens, *placed, glm::ivec2(surface->size), at)
                           : std::nullopt;
                if (ray) {
                    point = ray->origin + distance * glm::normalize(ray->direction);
                }
            }
        });
    return looked ? point : std::nullopt;
}

/// Stands a town NPC where its bubble's bottom shows at `at` (logical px), on the ray through
/// it 25 m from the world camera as the bubbles see it, and makes it speak.
bool speak_over(online::test::ScriptedClient& c, glm::vec2 at) {
    // NOTE: the bubble stands 44 units over the projected head.
    const std::optional<glm::vec3> head = world_point_at(c, at + glm::vec2(0.0f, 44.0f), 25.0f);
    if (!head) {
        return false;
    }
    TownNpc npc;
    npc.npc.plate_height = 3.2f;
    npc.point = glm::vec2(head->x, -head->z);
    npc.elevation = head->y - 3.2f;
    const ecs::Entity speaker = c.world().spawn(std::move(npc));
    c.world().write_message(NpcSays{speaker, "Hi!"});
    return true;
}

/// The town at its busiest top left and bottom left: the social panel open while the
/// connection is being made again, the fps readout on with a town NPC speaking under it, and
/// the chat's lines, one of them long, beside the action bar.
bool reach_busy_town(online::test::ScriptedClient& c) {
    if (!reach_town(c)) {
        return false;
    }
    Settings& settings = c.world().resource<Settings>();
    settings.interface.show_fps = true;
    settings.interface.social_closed = false;
    if (c.play_until([] { return false; }, 10)) {
        return false;
    }
    for (const char* text : {"anyone up for a 2v2? I have been waiting in the town for ages", "gg",
                             "where is the battlemaster?"}) {
        protocol::ChatLine line;
        line.channel = protocol::ChatChannel::Lobby;
        line.sender = "Bo";
        line.text = text;
        c.world().write_message(ShowLine{std::move(line)});
    }
    c.world().resource<online::NetState>().status = online::status::Reconnecting{};
    const ui::Rect fps = [&] {
        for (auto [entity, node] :
             c.world().query<ecs::Entity, const ui::ComputedNode&, ecs::With<hud::FpsText>>()) {
            return node.rect();
        }
        return ui::Rect{};
    }();
    return speak_over(c, glm::vec2(fps.center().x, fps.max.y + 10.0f)) &&
           !c.play_until([] { return false; }, 30);
}

/// Fishes at the water of the fishing town until the card of a catch is up: the cast, the
/// hook at the bite and the try to land it; the card is looked at in its first drawn frame
/// (`is_first_frame`) or once it has slid in.
bool reach_catch(online::test::ScriptedClient& c, bool is_first_frame) {
    if (!reach_town(c)) {
        return false;
    }
    const auto line = [&] { return c.world().resource<fishing::MyLine>().out(); };
    c.tap(input::KeyCode::Space);
    if (!c.play_until([&] { return line() != nullptr && line()->bite_at.has_value(); })) {
        return false;
    }
    c.tap(input::KeyCode::Space);
    if (c.play_until([] { return false; }, 20)) {
        return false;
    }
    c.tap(input::KeyCode::Space);
    return c.play_until(
               [&] { return c.world().resource<fishing::toast::Toast>().shown.has_value(); }) &&
           (is_first_frame || !c.play_until([] { return false; }, 30));
}

/// The town with a target: Bo, who walks about, picked as a player picks him, beside the
/// Heroes panel.
bool reach_town_target(online::test::ScriptedClient& c) {
    if (!reach_town(c)) {
        return false;
    }
    c.world().resource<Target>().unit = 2;
    return !c.play_until([] { return false; }, 30);
}

/// Where a unit's feet stand as it is drawn now (world metres); none before it is shown.
std::optional<glm::vec3> unit_feet(online::test::ScriptedClient& c, std::uint16_t unit) {
    const auto& units = c.world().resource<UnitEntities>().units;
    const auto found = units.find(unit);
    if (found == units.end()) {
        return std::nullopt;
    }
    std::optional<glm::vec3> feet;
    const ecs::SystemResult looked = c.world().run_system_once(
        [&](ecs::Query<const transform::Transform&, const ecs::Parent*> transforms) {
            if (const std::optional<glm::mat4> placed =
                    fresh_world_matrix(found->second, transforms)) {
                feet = glm::vec3((*placed)[3]);
            }
        });
    return looked ? feet : std::nullopt;
}

/// Stands the town's battlemaster, Samuro, with his feet at `feet` (world metres).
ecs::Entity stand_battlemaster(online::test::ScriptedClient& c, glm::vec3 feet) {
    TownNpc npc;
    npc.npc.role = content::scenery::NpcRole::Battlemaster;
    npc.npc.name = "Samuro";
    npc.npc.title = "Zizor Battlemaster";
    npc.point = glm::vec2(feet.x, -feet.z);
    npc.elevation = feet.y;
    return c.world().spawn(std::move(npc));
}

/// The town with a target and the Heroes list full, a hero of every class, as the account's
/// heroes fill it.
bool reach_town_target_with_heroes(online::test::ScriptedClient& c) {
    if (!reach_town_target(c)) {
        return false;
    }
    Roster& roster = c.world().resource<Roster>();
    roster.heroes.clear();
    roster.fetch_error.clear();
    roster.pending_fetch.reset();
    for (const auto& [name, id] : c.world().resource<Content>().pack->class_ids) {
        roster.heroes.push_back(test::hero_of(name));
    }
    return !c.play_until([] { return false; }, 10);
}

/// The town with a target and the Heroes list full, the battlemaster's page open: the player
/// talks to Samuro, who stands beside him.
bool reach_battlemaster_page(online::test::ScriptedClient& c) {
    if (!reach_town_target_with_heroes(c)) {
        return false;
    }
    const std::optional<glm::vec3> player = unit_feet(c, player_unit);
    if (!player) {
        return false;
    }
    const ecs::Entity samuro = stand_battlemaster(c, *player + glm::vec3(2.0f, 0.0f, 0.0f));
    if (c.play_until([] { return false; }, 5)) {
        return false;
    }
    c.world().resource<Talking>().talking_to = samuro;
    return !c.play_until([] { return false; }, 20);
}

/// The town with a target and the Heroes list full, the ready prompt of a found match up.
bool reach_ready_prompt(online::test::ScriptedClient& c) {
    if (!reach_town_target_with_heroes(c)) {
        return false;
    }
    queue_state::MatchFound found;
    found.window = std::chrono::milliseconds(40000);
    found.deadline = clock_now(c.world().resource<online::NetState>()) + found.window;
    found.rated = true;
    c.world().resource<QueueState>().state = found;
    return !c.play_until([] { return false; }, 20);
}

/// The town with Samuro standing just beyond the player, as seen from the camera, so that the
/// player's plate at its home lies on his.
bool reach_plates_beyond(online::test::ScriptedClient& c) {
    if (!reach_town(c)) {
        return false;
    }
    const std::optional<glm::vec3> player = unit_feet(c, player_unit);
    std::optional<glm::vec3> eye;
    const ecs::SystemResult looked = c.world().run_system_once(
        [&](ecs::Query<ecs::Entity, ecs::With<WorldCamera>> cameras,
            ecs::Query<const transform::Transform&, const ecs::Parent*> transforms) {
            for (const ecs::Entity camera : cameras) {
                if (const std::optional<glm::mat4> placed =
                        fresh_world_matrix(camera, transforms)) {
                    eye = glm::vec3((*placed)[3]);
                }
            }
        });
    if (!looked || !player || !eye) {
        return false;
    }
    const glm::vec3 away = glm::normalize((*player - *eye) * glm::vec3(1.0f, 0.0f, 1.0f));
    // NOTE: his plate stands as low as the player's, as a short NPC's does, so that the two meet
    // at their homes.
    const ecs::Entity samuro = stand_battlemaster(c, *player + 1.5f * away);
    c.world().get_mut<TownNpc>(samuro)->npc.plate_height = 2.4f;
    return !c.play_until([] { return false; }, 30);
}

/// The drawn box of the first node named `name` (logical px); none where there is none.
std::optional<ui::Rect> named_box(online::test::ScriptedClient& c, std::string_view name) {
    for (auto [entity, node, named] :
         c.world().query<ecs::Entity, const ui::ComputedNode&, const ecs::Name&>()) {
        if (named.value == name) {
            return as_drawn(c.world(), entity, node, node.rect());
        }
    }
    return std::nullopt;
}

/// The town with a far NPC's plate, shrunk by its distance, standing just left of the Heroes
/// panel: its box 3 px clear of the panel's, so that it lies under the panel's framed art.
bool reach_plate_by_heroes_panel(online::test::ScriptedClient& c) {
    if (!reach_town_target_with_heroes(c)) {
        return false;
    }
    const std::optional<ui::Rect> panel = named_box(c, "heroes panel");
    if (!panel) {
        return false;
    }
    // NOTE: 40 m from the camera, where a plate is drawn at 0.6 of its size; its head is put on
    // the ray through the point its plate is to stand on.
    TownNpc npc;
    npc.npc.role = content::scenery::NpcRole::Vendor;
    npc.npc.name = "Krugg Bloodhowl";
    npc.npc.title = "Arena Vendor";
    npc.npc.plate_height = 3.2f;
    const ecs::Entity krugg = c.world().spawn(std::move(npc));
    const auto stand_at = [&](glm::vec2 at) {
        const std::optional<glm::vec3> head = world_point_at(c, at, 40.0f);
        if (!head) {
            return false;
        }
        TownNpc& moved = *c.world().get_mut<TownNpc>(krugg);
        moved.point = glm::vec2(head->x, -head->z);
        moved.elevation = head->y - 3.2f;
        return !c.play_until([] { return false; }, 10);
    };
    const glm::vec2 first(panel->min.x - 200.0f, panel->center().y);
    if (!stand_at(first)) {
        return false;
    }
    const std::optional<ui::Rect> plate = named_box(c, "plate of Krugg Bloodhowl");
    if (!plate || plate->is_empty()) {
        return false;
    }
    const glm::vec2 shift(panel->min.x - 3.0f - plate->max.x, 0.0f);
    return stand_at(first + shift) && !c.play_until([] { return false; }, 10);
}

/// The town with speech bubbles up, one a unit's, another a town NPC's under the middle of
/// the screen, and the Game Menu opened over it with Escape.
bool reach_menu_over_bubbles(online::test::ScriptedClient& c) {
    if (!reach_town(c)) {
        return false;
    }
    protocol::ChatLine line;
    line.channel = protocol::ChatChannel::Lobby;
    line.sender = "Bo";
    line.text = "anyone up for a 2v2?";
    line.speaker_unit = 2;
    c.world().write_message(ShowLine{std::move(line)});
    const glm::vec2 size = c.world().resource<ui::UiSurface>().size;
    if (!speak_over(c, size * glm::vec2(0.5f, 0.45f))) {
        return false;
    }
    if (c.play_until([] { return false; }, 10)) {
        return false;
    }
    // NOTE: Escape reaches nothing under the loading curtain, which a headless client keeps
    // until its time-out; the menu is opened over the town as shown.
    warm_up::test::take_curtains_away(c.world());
    c.tap(input::KeyCode::Escape);
    return c.play_until([&] { return c.world().resource<toolkit::menu::MenuState>().open; }) &&
           !c.play_until([] { return false; }, 20);
}

/// The first frame of the gates' big "3": the frame its digit is first drawn in.
bool reach_first_three(online::test::ScriptedClient& c) {
    return c.play_until(
        [&] {
            for (auto [text] : c.world().query<const ui::Text&, ecs::With<hud::Countdown>>()) {
                if (text == "3") {
                    return true;
                }
            }
            return false;
        },
        60 * 60);
}

/// Enters the arena and plays on until the opening fly-over has swept in behind the player.
bool enter_behind_player(online::test::ScriptedClient& c) {
    const auto has_flown = [&] {
        return c.world().resource<Orbit>().fly_over.stage == FlyOver::Stage::Done;
    };
    return c.enter_match() && c.play_until(has_flown, 60 * 5);
}

/// The first frame of the gates' big "3" in the arena, the camera behind the player once the
/// opening fly-over has swept in.
bool reach_arena_three(online::test::ScriptedClient& c) {
    return enter_behind_player(c) && reach_first_three(c);
}

/// The first frame of the gates' big "3" in the arena with the player's team's lever standing
/// where its "Ready" plate shows under the digit: 20 m out on the ray through the middle of
/// the window, a little under the digit's middle.
bool reach_arena_three_over_lever(online::test::ScriptedClient& c) {
    if (!enter_behind_player(c)) {
        return false;
    }
    const std::optional<glm::vec3> under =
        world_point_at(c, c.world().resource<ui::UiSurface>().size * glm::vec2(0.5f, 0.38f), 20.0f);
    if (!under) {
        return false;
    }
    ReadyButton lever;
    lever.point = content::Vec2{under->x, -under->z};
    lever.elevation = under->y - plate_lift;
    lever.team = 0;
    c.world().spawn(std::move(lever));
    const auto plate_shown = [&] {
        for (auto [plate, node] :
             c.world().query<const ready::ButtonPlate&, const ui::ComputedNode&>()) {
            if (node.is_visible) {
                return true;
            }
        }
        return false;
    };
    return c.play_until(plate_shown, 60) && reach_first_three(c);
}

bool reach_fight(online::test::ScriptedClient& c) {
    // NOTE: the enemy's cast starts 10 ticks after the gates open; two seconds in, it runs.
    return c.enter_match() && !c.play_until([] { return false; }, 120);
}

/// The 2v2 arena with the player standing facing north, the camera behind it, and its
/// teammate (the Cleric) standing `mate_behind` metres behind it and the first enemy (Bo)
/// `foe_behind` metres behind it.
std::shared_ptr<const scripted::Scenario> arena_behind(float mate_behind, float foe_behind) {
    return arena_of(2, 30, [=](scripted::ScenarioBuilder& b) {
        const sim::Vec2 player{0.0f, -30.0f};
        b.stand(player_unit, player)
            .stand(2, sim::Vec2{player.x, player.y - mate_behind})
            .stand(4, sim::Vec2{player.x, player.y - foe_behind});
    });
}

/// An arena match of `per_team` a side in which the first enemy, Bo, targets the player.
std::shared_ptr<const scripted::Scenario> arena_targeting(int per_team) {
    return arena_of(per_team, 30, [](scripted::ScenarioBuilder& b) {
        b.at(32, [](scripted::ScriptRun& run) {
            if (protocol::UnitState* bo = run.unit(4)) {
                bo->target = player_unit;
            }
        });
    });
}

/// The fight with the first enemy, Bo, the player's target.
bool reach_fight_with_target(online::test::ScriptedClient& c) {
    if (!reach_fight(c)) {
        return false;
    }
    c.world().resource<Target>().unit = 4;
    return !c.play_until([] { return false; }, 10);
}

/// The fight watched from the stands, the frame rate readout on above the latency readout.
bool reach_stands(online::test::ScriptedClient& c) {
    if (!c.enter_match()) {
        return false;
    }
    c.world().resource<Settings>().interface.show_fps = true;
    return !c.play_until([] { return false; }, 120);
}

/// The same as the gates' big countdown shows its 2 in the middle of the stands' view.
bool reach_stands_countdown(online::test::ScriptedClient& c) {
    if (!reach_stands(c)) {
        return false;
    }
    const auto left = [&] {
        const online::NetState& net = c.world().resource<online::NetState>();
        return net.session ? gates_seconds_left(*net.session, clock_now(net)) : std::nullopt;
    };
    return c.play_until([&] { return left() && *left() < 1.9; }, 60 * 20);
}

bool reach_stands_three(online::test::ScriptedClient& c) {
    if (!c.enter_match()) {
        return false;
    }
    c.world().resource<Settings>().interface.show_fps = true;
    return reach_first_three(c);
}

bool reach_score(online::test::ScriptedClient& c) {
    return c.enter_match() &&
           c.play_until(
               [&] { return c.world().resource<scoreboard::FinalScore>().outcome.has_value(); },
               60 * 60) &&
           // NOTE: the stock arena leaves the world half a second after its result; the
           // scoreboard is looked at once it has come up, before that.
           !c.play_until([] { return false; }, 12);
}

/// The stock arena entered half a second after the welcome, as a match found from the lobby
/// is, so that the client records it.
std::shared_ptr<const scripted::Scenario> recorded_arena() {
    scripted::ArenaOptions options;
    options.preparation = 60;
    return built(scripted::arena_scenario(scripted::builtin_pack(), options).arena("nagrand", 15));
}

/// Plays the match to its end and back to the lobby, then watches its recording and pauses it
/// two seconds in, with the replay's bar up.
bool reach_replay(online::test::ScriptedClient& c) {
    if (!c.enter_match() ||
        !c.play_until([&] { return c.app.state() == AppState::Lobby; }, 60 * 90)) {
        return false;
    }
    c.world().resource<replay::WatchRequested>().is_requested = true;
    return c.play_until([&] {
        const replay::Watching* watching = c.world().get_resource<replay::Watching>();
        return watching != nullptr && watching->entered && c.app.state() == AppState::Match;
    }) && !c.play_until([] { return false; }, 120) && (c.tap(input::KeyCode::Space), true) &&
           c.world().resource<replay::Watching>().paused && !c.play_until([] { return false; }, 10);
}

/// Writes fourteen lines into the chat, the tenth of some 200 characters, which wraps to several
/// rows and, where the lines area is short, is taller than it.
void say_in_chat(online::test::ScriptedClient& c) {
    for (int i = 0; i < 14; ++i) {
        protocol::ChatLine line;
        line.channel = protocol::ChatChannel::Lobby;
        line.sender = i % 2 == 0 ? "Bo" : "Cleric";
        line.text = "line " + std::to_string(i);
        if (i == 9) {
            line.text =
                "is a long line of chat that goes on well past what one row of the chat "
                "window holds, so that it wraps to several rows, and only its first rows "
                "carry the name of who said it, which a reader looks for first";
        }
        c.world().write_message(ShowLine{std::move(line)});
    }
}

/// Scrolls the chat back with the wheel over it, a notch at a time for `notches`, as a player
/// does, and lets the view follow.
bool scroll_chat_back(online::test::ScriptedClient& c, int notches) {
    say_in_chat(c);
    if (c.play_until([] { return false; }, 10)) {
        return false;
    }
    std::optional<glm::vec2> over;
    for (const ui::ComputedNode& node :
         c.world().query<const ui::ComputedNode&, ecs::With<ChatLines>>()) {
        over = node.rect().center();
    }
    if (!over) {
        return false;
    }
    auto& pending = c.world().resource<input::PendingInput>().events;
    pending.push_back(input::CursorMoved{*over});
    for (int notch = 0; notch < notches; ++notch) {
        c.world().resource<input::PendingInput>().events.push_back(
            input::MouseWheel{input::ScrollUnit::Line, glm::vec2(0.0f, 1.0f)});
        if (c.play_until([] { return false; }, 6)) {
            return false;
        }
    }
    return c.world().resource<ChatScroll>().is_back() && !c.play_until([] { return false; }, 6);
}

/// A recorded 2v2 in which the player's priest casts Flash Heal at the player a second into
/// the fight, as the stock arena's Penance ends.
std::shared_ptr<const scripted::Scenario> recorded_heal() {
    scripted::ArenaOptions options;
    options.preparation = 60;
    scripted::ScenarioBuilder b =
        scripted::arena_scenario(scripted::builtin_pack(), options).arena("nagrand", 15);
    b.cast(105, 2, "priest.flash_heal", 1);
    return built(std::move(b));
}

/// Plays the match to its end, watches its recording and saves a clip of it at 1080p with the
/// interface, looked at while the priest's Flash Heal runs: the frames the export has taken
/// before the picture's read-backs, which a headless client never gets, hold it.
bool reach_exported_video(online::test::ScriptedClient& c) {
    if (!c.enter_match() ||
        !c.play_until([&] { return c.app.state() == AppState::Lobby; }, 60 * 90)) {
        return false;
    }
    c.world().resource<replay::WatchRequested>().is_requested = true;
    if (!c.play_until([&] {
            const replay::Watching* watching = c.world().get_resource<replay::Watching>();
            return watching != nullptr && watching->entered && c.app.state() == AppState::Match;
        }) ||
        c.play_until([] { return false; }, 30)) {
        return false;
    }
    replay::ExportChoice& choice = c.world().resource<replay::ExportChoice>();
    choice.size = 0;
    choice.hud = true;
    choice.span = replay::export_span::clip;
    // NOTE: the recording starts at the entry, 15 ticks in: the cast runs from 3 s to 4.5 s.
    choice.clip_start = 3.6;
    choice.clip_end = 6.0;
    if (!c.world().run_system_once(replay::start_export)) {
        return false;
    }
    return !c.play_until([] { return false; }, 8) &&
           c.world().get_resource<replay::Exporting>() != nullptr;
}

/// The scoreboard of a recorded match showing the graph `choice`.
bool reach_graph(online::test::ScriptedClient& c, std::uint8_t choice) {
    if (!reach_score(c)) {
        return false;
    }
    c.world().resource<scoreboard::Shown>().view = scoreboard::Shown::graphs;
    c.world().resource<scoreboard::Graph>().choice = choice;
    return !c.play_until([] { return false; }, 10) &&
           c.world().get_resource<scoreboard::Fitted>() != nullptr &&
           c.world().resource<scoreboard::Fitted>().analysis.has_value();
}

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {
        {"town", [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         reach_town},
        {"busy town", [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         reach_busy_town},
        {"fishing", [] { return built(scripted::fishing_scenario(scripted::builtin_pack())); },
         reach_town},
        {"fishing catch",
         [] { return built(scripted::fishing_scenario(scripted::builtin_pack())); },
         [](online::test::ScriptedClient& c) { return reach_catch(c, false); }},
        {"fishing catch's first frame",
         [] { return built(scripted::fishing_scenario(scripted::builtin_pack())); },
         [](online::test::ScriptedClient& c) { return reach_catch(c, true); }},
        {"town with a target",
         [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         reach_town_target},
        {"town with a target and the heroes",
         [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         reach_town_target_with_heroes},
        {"battlemaster's page with a target",
         [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         reach_battlemaster_page},
        {"ready prompt with a target",
         [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         reach_ready_prompt},
        {"town plates beyond plates",
         [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         reach_plates_beyond},
        {"town plate by the heroes panel",
         [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         reach_plate_by_heroes_panel},
        {"game menu over bubbles",
         [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         reach_menu_over_bubbles},
        {"arena 1v1", [] { return arena_of(1); }, reach_fight},
        {"arena 2v2", [] { return arena_of(2); }, reach_fight},
        {"arena 3v3", [] { return arena_of(3); }, reach_fight},
        {"arena 2v2 teammate before the camera", [] { return arena_behind(7.0f, -20.0f); },
         reach_fight},
        {"arena 2v2 target behind the camera", [] { return arena_behind(3.0f, 16.0f); },
         reach_fight_with_target},
        {"arena 2v2 with a target", [] { return arena_targeting(2); }, reach_fight_with_target},
        {"arena 3v3 with a target", [] { return arena_targeting(3); }, reach_fight_with_target},
        {"arena 2v2 gates' 3", [] { return arena_of(2, 240); }, reach_arena_three},
        {"arena 3v3 gates' 3", [] { return arena_of(3, 240); }, reach_arena_three},
        {"arena 2v2 gates' 3 over the lever", [] { return arena_of(2, 240); },
         reach_arena_three_over_lever},
        {"solo shuffle", [] { return shuffle_round(2, false); },
         [](online::test::ScriptedClient& c) {
             return c.enter_match() && !c.play_until([] { return false; }, 60);
         }},
        {"solo shuffle between rounds", [] { return shuffle_round(2, true); },
         [](online::test::ScriptedClient& c) {
             return c.enter_match() &&
                    c.play_until([&] {
                        return c.world().resource<scoreboard::FinalScore>().outcome.has_value();
                    }) &&
                    !c.play_until([] { return false; }, 60);
         }},
        {"stands", [] { return built(scripted::watching_scenario(scripted::builtin_pack())); },
         reach_stands},
        {"stands 3v3",
         [] {
             return built(scripted::watching_scenario(scripted::builtin_pack(),
                                                      scripted::WatchingOptions{true}));
         },
         reach_stands},
        {"stands countdown",
         [] {
             return built(scripted::watching_scenario(scripted::builtin_pack(),
                                                      scripted::WatchingOptions{true}));
         },
         reach_stands_countdown},
        {"stands gates' 3",
         [] { return built(scripted::watching_scenario(scripted::builtin_pack())); },
         reach_stands_three},
        {"stands 3v3 gates' 3",
         [] {
             return built(scripted::watching_scenario(scripted::builtin_pack(),
                                                      scripted::WatchingOptions{true}));
         },
         reach_stands_three},
        {"replay", recorded_arena, reach_replay},
        {"damage graph", recorded_arena,
         [](online::test::ScriptedClient& c) {
             return reach_graph(c, scoreboard::graph_choice::damage);
         }},
        {"healing graph", recorded_arena,
         [](online::test::ScriptedClient& c) {
             return reach_graph(c, scoreboard::graph_choice::healing);
         }},
        {"health graph", recorded_arena,
         [](online::test::ScriptedClient& c) {
             return reach_graph(c, scoreboard::graph_choice::health);
         }},
        {"scoreboard", [] { return online::test::stock_arena(60); }, reach_score},
        // NOTE: the chat scrolled back where its lines area is at its full height (the town
        // at 1920 x 1080), shortened (the town at 1280 x 720) and at its shortest (under the
        // frames of a 3v3), each with a line taller than some of them.
        {"chat scrolled back in the town",
         [] { return built(scripted::town_scenario(scripted::builtin_pack())); },
         [](online::test::ScriptedClient& c) { return reach_town(c) && scroll_chat_back(c, 2); }},
        {"chat scrolled back to a long line in a 3v3", [] { return arena_of(3); },
         [](online::test::ScriptedClient& c) { return reach_fight(c) && scroll_chat_back(c, 7); }},
        {"exported video", recorded_heal, reach_exported_video},
    };
    return all;
}

const std::vector<glm::vec2> window_sizes = {{960, 540}, {1280, 720}, {1920, 1080}};

/// Whether a look at one screen leaves `screen` out: `VORNHALL_SCREEN` names the one to look at.
bool is_left_out(const Screen& screen) {
    const char* only = std::getenv("VORNHALL_SCREEN");
    return only != nullptr && screen.name != only;
}

// --- Readable frames ---

/// The least a teammate or enemy frame may be shrunk to: its texts of 11 px stay over 8 px
/// tall. (A full 3v3's enemy column, short of room above the micro menu, is drawn at about
/// 0.8.)
constexpr float readable_frame_scale = 0.75f;

/// The shown teammate and enemy frames drawn smaller than `readable_frame_scale`, each with
/// the scale it is drawn at.
std::vector<std::string> shrunk_frames(ecs::World& world) {
    std::vector<std::string> found;
    for (auto [frame, node, placed] :
         world.query<const FrameRoot&, const ui::ComputedNode&, const ui::UiGlobalTransform&>()) {
        const FrameKind kind = frame.subject.kind;
        if (!node.is_visible || (kind != FrameKind::Party && kind != FrameKind::Zizor)) {
            continue;
        }
        const float scale = std::min(glm::length(placed.x_axis), glm::length(placed.y_axis));
        if (scale < readable_frame_scale) {
            found.push_back(std::string(frame_kind_name(kind)) + " " +
                            std::to_string(frame.subject.index + 1) + " is drawn at " +
                            std::to_string(scale) + " of its size");
        }
    }
    return found;
}

TEST(ScreenOverlap, NoTwoElementsCoverEachOtherUnlessMeantAtEverySupportedSize) {
    for (const Screen& screen : screens()) {
        if (is_left_out(screen)) {
            continue;
        }
        for (const glm::vec2 size : window_sizes) {
            SCOPED_TRACE(screen.name + " at " + std::to_string(int(size.x)) + "x" +
                         std::to_string(int(size.y)));
            // NOTE: a video being saved goes in a home folder of the test's own.
            std::optional<replay::test::VideoHome> home;
            if (screen.name == "exported video") {
                home.emplace();
            }
            std::unique_ptr<online::test::ScriptedClient> c = client_on(screen.scenario(), size);
            if (!screen.reach(*c)) {
                ADD_FAILURE() << "the screen was not reached";
                continue;
            }
            const Drawing drawing = interface_drawing(c->world());
            if (std::getenv("VORNHALL_LIST_ELEMENTS") != nullptr) {
                for (const Drawn& d : drawing.drawn) {
                    std::cout << screen.name << " " << size.x << ": "
                              << what(c->world(), drawing, d) << " within "
                              << drawing.elements[d.element].within.size() << " at "
                              << describe(d.rect) << "\n";
                }
            }
            for (const std::string& overlap : overlaps(c->world(), drawing)) {
                ADD_FAILURE() << overlap;
            }
            for (const std::string& shrunk : shrunk_frames(c->world())) {
                ADD_FAILURE() << shrunk;
            }
        }
    }
}

// NOTE: the pictures are kept in the build folder for a look at the whole screen; they are
// not compared with references, which the screens' own display tests hold.
TEST(ScreenOverlap, PicturesOfTheTownACatchAFightTheStandsAndTheEndOfTheMatchAtEverySupportedSize) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "screen pictures");
    ASSERT_TRUE(window.has_value()) << why;
    for (const Screen& screen : screens()) {
        if (is_left_out(screen) || screen.name.starts_with("arena 1v1") || screen.name.starts_with("solo shuffle") ||
            screen.name == "replay" || screen.name == "fishing") {
            continue;
        }
        for (const glm::vec2 size : window_sizes) {
            const std::string shown = screen.name + " at " + std::to_string(int(size.x)) + "x" +
                                      std::to_string(int(size.y));
            SCOPED_TRACE(shown);
            // NOTE: a renderer of its own for each client: the glyph atlas a renderer keeps
            // belongs to the client whose texts it drew first.
            std::expected<render::Renderer, std::string> renderer =
                render::Renderer::create(render::ShaderStore::with_builtin_shaders());
            ASSERT_TRUE(renderer.has_value()) << renderer.error();
            std::optional<replay::test::VideoHome> home;
            if (screen.name == "exported video") {
                home.emplace();
            }
            std::unique_ptr<online::test::ScriptedClient> c = client_on(screen.scenario(), size);
            // NOTE: no art is streamed: a manifest that lists nothing gives every panel its
            // plain look.
            c->world().init_resource<asset::Assets<wc3::ManifestAsset>>();
            toolkit::test::load_manifest(c->world(), wc3::ManifestAsset{});
            ASSERT_TRUE(screen.reach(*c));
            warm_up::test::take_curtains_away(c->world());
            c->step();
            render::RenderWorld& pixels = c->world().resource<render::RenderWorld>();
            EXPECT_FALSE(pixels.ui.quads.empty());
            renderer->render(pixels, glm::ivec2(size));
            // NOTE: while a video is saved the picture looked at is the video's.
            const replay::Exporting* saving = c->world().get_resource<replay::Exporting>();
            const render::RenderTarget target = saving != nullptr
                                                    ? render::RenderTarget{saving->image}
                                                    : render::RenderTarget{render::WindowTarget{}};
            std::expected<render::Image, std::string> taken = renderer->read_target(pixels, target);
            ASSERT_TRUE(taken.has_value()) << taken.error();
            std::string file = "screen_" + shown + ".png";
            std::ranges::replace(file, ' ', '_');
            ASSERT_TRUE(render::write_png(file, *taken).has_value());
        }
    }
}

}  // namespace screen_overlap_test
}  // namespace
}  // namespace vornhall::play
