/*
 * Builds a unit frame's node tree by queueing spawn commands, and leaves tags by which later code
 * can find the nodes. The body is laid out as portrait and column in a row, then shade and ring on
 * top; the frame's kind picks the sizes, the direction and one of two column layouts. Each step
 * spawns a parent first, because its id is what the children attach to. The frame's kind and index
 * travel down as one subject and end up in the tags. Texts start empty, bars start with preset
 * fills, and nothing here reads game state.
 */
#include "client/play/frames/frame_body.hpp"

#include <array>
#include <string>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/transform/transform.hpp"

#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/bar_gloss.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

/// How far the target ring stands out past the body's edge, px.
constexpr float ring_outset = 2.0f;

/// How a frame text starts: empty, in the default font at weight 400.
struct TextLook {
    // Callers fill these fields by position, so a change of their order changes the meaning of
    // each TextLook in braces.
    float size = 12.0f;
    ui::Color color = ui::white;
    bool is_nowrap = false;
    // Zero adds no ZIndex component; the outlined texts use 1 to stand over their outline copies.
    int z_index = 0;
    // False makes the text ignore the pointer, so that it doesn't block what lies under it.
    bool is_pickable = true;
};

Entity spawn_node(ChildSpawner at, const ui::Node& style);
Entity spawn_text(ChildSpawner at, const TextLook& look);
Entity spawn_portrait(FrameContext context, FrameSubject subject);
void spawn_standard_column(ChildSpawner column, FrameSubject subject, const BodySizes& sizes);
void spawn_party_column(ChildSpawner column, FrameSubject subject);
Entity spawn_health_track(ChildSpawner column, FrameSubject subject, ui::Node style);
void spawn_resource_fill(ChildSpawner track, FrameSubject subject);
Entity spawn_outlined_text(ChildSpawner track, const TextLook& look);
void spawn_shade_and_ring(ChildSpawner body, FrameSubject subject, const BodySizes& sizes);
ui::Node bar_track(float width, float height);

}  // namespace

void spawn_frame_body(FrameContext context, FrameKind kind, std::size_t index) {
    const FrameSubject subject{kind, index};
    const BodySizes sizes = body_sizes(kind);
    ui::Node body_style;
    // Reversing the row moves the portrait to the other side while the spawn order stays the same.
    // The column's margins are equal left and right, so they suit both directions.
    body_style.flex_direction =
        is_reversed(kind) ? ui::FlexDirection::RowReverse : ui::FlexDirection::Row;
    body_style.align_items = ui::AlignItems::Center;
    // With the large edge of 30 the padding is 6 px, with the compact edge of 22 it is 4.4 px.
    body_style.padding = ui::UiRect::all(ui::px(sizes.edge * 0.2f));
    Commands& cmds = context.at.cmds;
    const Entity body = spawn_node(context.at, body_style);
    cmds.entity(body).insert(Backdrop{sizes.edge});

    spawn_portrait(context.under(body), subject);
    ui::Node column_style;
    column_style.flex_direction = ui::FlexDirection::Column;
    column_style.margin.left = ui::px(5);
    column_style.margin.right = ui::px(5);
    const Entity column = spawn_node({body, cmds}, column_style);
    // The dense column has its own fixed bar and font sizes; for these two kinds only the edge and
    // the shade's font come from the body sizes.
    if (kind == FrameKind::Party || kind == FrameKind::Zizor) {
        spawn_party_column({column, cmds}, subject);
    } else {
        spawn_standard_column({column, cmds}, subject, sizes);
    }
    spawn_shade_and_ring({body, cmds}, subject, sizes);
}

// The row is positioned absolutely, so it takes no room in the frame root and can't push the body
// aside.
void spawn_frame_utilities(FrameContext context, FrameKind kind, std::size_t index) {
    const FrameSubject subject{kind, index};
    Commands& cmds = context.at.cmds;
    ui::Node row_style;
    row_style.position_type = ui::PositionType::Absolute;
    row_style.top = ui::px(16);
    row_style.column_gap = ui::px(3);
    if (kind == FrameKind::Zizor) {
        // A right offset of 100 % puts the row's right edge on the parent's left edge, and the
        // margin adds a 6 px gap. The reversed direction keeps slot 0 nearest to the frame, as it
        // is on the other side.
        row_style.right = ui::percent(100);
        row_style.margin.right = ui::px(6);
        row_style.flex_direction = ui::FlexDirection::RowReverse;
    } else {
        // Unlike the percentage above, this length doesn't follow the body's width. Bars of 150
        // px, column margins of 10 and padding of 12 make 172, which leaves 60 px for the portrait
        // and the gap; a change to any of these has to be matched here.
        row_style.left = ui::px(232);
    }
    const Entity row = spawn_node(context.at, row_style);
    cmds.entity(row).insert(ui::Pickable::ignore());
    for (std::size_t slot = 0; slot < 2; ++slot) {
        ui::Node cell_style;
        cell_style.width = ui::px(34);
        cell_style.height = ui::px(34);
        cell_style.border = ui::UiRect::all(ui::px(1));
        cell_style.align_items = ui::AlignItems::Center;
        cell_style.justify_content = ui::JustifyContent::Center;
        // The cell, its sweep and its time each carry the same subject and slot, so each can be
        // found without going through the others.
        const Entity cell =
            cmds.spawn(cell_style, ui::BorderColor::all(body_colors::bronze),
                       ui::BackgroundColor{ui::black}, ui::ImageNode{},
                       transform::Visibility{transform::Visibility::Mode::Hidden},
                       ui::Pickable::ignore(), FrameUtility{subject, slot})
                .set_parent(row)
                .id();
        if (kind == FrameKind::Zizor) {
            // place_target_frame gathers the boxes of nodes with this marker and moves or shrinks
            // the target frames to clear them. These cells hang on the side of the frame that
            // faces the target frames.
            cmds.entity(cell).insert(KeepsTargetClear{});
        }
        cmds.spawn(full_size_node(), ui::BackgroundGradient{}, ui::Pickable::ignore(),
                   FrameUtilitySweep{subject, slot})
            .set_parent(cell);
        const Entity time = spawn_text({cell, cmds}, TextLook{12.0f, ui::white, false, 0, false});
        cmds.entity(time).insert(FrameUtilityTime{subject, slot});
    }
}

// The two overlays measure against different parents. Half of a fill 60 px wide is a doomed share
// of 30 px, while half of a track 150 px wide is a shield of 75 px.
void spawn_health_overlays(Commands& cmds, Entity track, Entity fill) {
    ui::Node doomed_style;
    doomed_style.position_type = ui::PositionType::Absolute;
    doomed_style.right = ui::px(0);
    doomed_style.top = ui::px(0);
    doomed_style.width = ui::percent(0);
    doomed_style.height = ui::percent(100);
    cmds.spawn(doomed_style, ui::BackgroundColor{body_colors::doomed}, ui::Pickable::ignore(),
               Doomed{})
        .set_parent(fill);
    ui::Node shield_style = doomed_style;
    // The copied right offset is cleared, so that the shield is held by its left edge alone and
    // grows to the right.
    shield_style.right = ui::Val{};
    shield_style.left = ui::px(0);
    cmds.spawn(shield_style, ui::BackgroundColor{body_colors::shield}, ui::Pickable::ignore(),
               Shielded{})
        .set_parent(track);
}

BodySizes body_sizes(FrameKind kind) noexcept {
    if (is_compact(kind)) {
        // The values are given by position in the order of the struct's fields; all are floats, so
        // a reordered field would still compile and take the wrong size.
        return BodySizes{22.0f, 112.0f, 12.0f, 14.0f, 11.0f, 7.0f, 10.0f, 12.0f};
    }
    return BodySizes{};
}

// The table is indexed by the kind's underlying number, so its order must match the enumerators'.
// A number past the end gets 38 px instead of reading out of bounds.
float portrait_size(FrameKind kind) noexcept {
    static constexpr std::array<float, 6> sides{52.0f, 52.0f, 38.0f, 38.0f, 54.0f, 54.0f};
    const auto number = static_cast<std::size_t>(kind);
    return number < sides.size() ? sides[number] : 38.0f;
}

namespace {

// The returned id can be used at once as a parent or for inserts queued later.
Entity spawn_node(ChildSpawner at, const ui::Node& style) {
    return at.cmds.spawn(style).set_parent(at.entity).id();
}

// Optional components are inserted only where the look departs from the defaults, so a plain text
// carries none of them.
Entity spawn_text(ChildSpawner at, const TextLook& look) {
    EntityCommands text =
        at.cmds.spawn(ui::Text{std::string()}, ui::TextFont{{}, look.size, ui::FontWeight::Normal},
                      ui::TextColor{look.color}, interface_shadow());
    text.set_parent(at.entity);
    if (look.is_nowrap) {
        text.insert(ui::TextLayout{ui::Justify::Left, ui::LineBreak::NoWrap});
    }
    if (look.z_index != 0) {
        text.insert(ui::ZIndex{look.z_index});
    }
    if (!look.is_pickable) {
        text.insert(ui::Pickable::ignore());
    }
    return text.id();
}

Entity spawn_portrait(FrameContext context, FrameSubject subject) {
    const float side = portrait_size(subject.kind);
    ui::Node style;
    style.width = ui::px(side);
    style.height = ui::px(side);
    style.border = ui::UiRect::all(ui::px(2));
    const Entity portrait =
        context.at.cmds
            .spawn(style, ui::BorderColor::all(body_colors::bronze),
                   ui::BackgroundColor{ui::black}, ui::ImageNode{}, FramePortrait{subject})
            .set_parent(context.at.entity)
            .id();
    // The overlay hangs under the portrait, not the body, so it is built only once the portrait's
    // id exists.
    if (context.overlay != nullptr) {
        context.overlay(ChildSpawner{portrait, context.at.cmds}, std::nullopt, true);
    }
    return portrait;
}

// The spawn order is the order from top to bottom: banner, health bar, resource bar.
void spawn_standard_column(ChildSpawner column, FrameSubject subject, const BodySizes& sizes) {
    Commands& cmds = column.cmds;
    ui::Node banner_style;
    banner_style.width = ui::px(sizes.column);
    banner_style.padding.left = ui::px(4);
    banner_style.padding.right = ui::px(4);
    // The name doesn't wrap, so a long one is cut at the banner's edge instead of widening the
    // column.
    banner_style.overflow.x = ui::OverflowAxis::Clip;
    const Entity banner =
        cmds.spawn(banner_style, ui::BackgroundColor{body_colors::banner}, FrameBanner{subject})
            .set_parent(column.entity)
            .id();
    const Entity name =
        spawn_text({banner, cmds}, TextLook{sizes.name_font, ui::white, true, 0, true});
    cmds.entity(name).insert(FrameName{subject}, WantedName{});

    const Entity health =
        spawn_health_track(column, subject, bar_track(sizes.column, sizes.health_height));
    // The text is a child of the track, not of the fill, so its place doesn't depend on the fill's
    // width.
    const Entity health_text =
        spawn_text({health, cmds}, TextLook{sizes.health_font, ui::white, false, 0, true});
    cmds.entity(health_text).insert(FrameHealthText{subject});

    const Entity resource =
        spawn_node(column, bar_track(sizes.column, sizes.resource_height));
    cmds.entity(resource).insert(ui::BackgroundColor{body_colors::track},
                                 FrameResourceTrack{subject});
    spawn_resource_fill({resource, cmds}, subject);
    const Entity resource_text =
        spawn_text({resource, cmds}, TextLook{sizes.resource_font, ui::white, false, 0, true});
    cmds.entity(resource_text).insert(FrameResourceText{subject});
}

// Both bars hold two texts, and the spacing between them puts the one spawned first at the left
// and the other at the right. Swapping the spawns would swap the sides.
void spawn_party_column(ChildSpawner column, FrameSubject subject) {
    Commands& cmds = column.cmds;
    ui::Node health_style = bar_track(150.0f, 36.0f);
    health_style.padding.left = ui::px(4);
    health_style.padding.right = ui::px(4);
    health_style.justify_content = ui::JustifyContent::SpaceBetween;
    const Entity health = spawn_health_track(column, subject, health_style);
    const Entity name =
        spawn_outlined_text({health, cmds}, TextLook{12.0f, ui::white, true, 1, true});
    // The track's 150 px less 8 px of padding leave 142; a name room of 108 leaves 34 px for the
    // health text.
    cmds.entity(name).insert(FrameName{subject}, WantedName{}, NameRoom{108.0f});
    const Entity health_text =
        spawn_outlined_text({health, cmds}, TextLook{13.0f, ui::white, false, 1, true});
    cmds.entity(health_text).insert(FrameHealthText{subject});

    ui::Node resource_style = bar_track(150.0f, 14.0f);
    resource_style.padding.left = ui::px(4);
    resource_style.padding.right = ui::px(4);
    resource_style.justify_content = ui::JustifyContent::SpaceBetween;
    const Entity resource = spawn_node(column, resource_style);
    cmds.entity(resource).insert(ui::BackgroundColor{body_colors::track},
                                 FrameResourceTrack{subject});
    spawn_resource_fill({resource, cmds}, subject);
    const Entity spec =
        spawn_outlined_text({resource, cmds}, TextLook{11.0f, ui::white, true, 1, true});
    cmds.entity(spec).insert(FrameSpec{subject});
    const Entity resource_text =
        spawn_outlined_text({resource, cmds}, TextLook{11.0f, ui::white, false, 1, true});
    cmds.entity(resource_text).insert(FrameResourceText{subject});
}

// Returns the track rather than the fill, since the callers add their texts to it.
Entity spawn_health_track(ChildSpawner column, FrameSubject subject, ui::Node style) {
    Commands& cmds = column.cmds;
    const Entity track = spawn_node(column, style);
    cmds.entity(track).insert(ui::BackgroundColor{body_colors::track});
    // The trail comes before the fill because the fill's Smooth stores the trail's id.
    const Entity trail = spawn_bar_trail({track, cmds});
    const Entity fill =
        cmds.spawn(full_size_node(), ui::BackgroundColor{body_colors::health},
                   Smooth{trail, 100.0f, 0.0f, 100.0f, 100.0f, 100.0f, false},
                   FillUnit{}, FrameHealth{subject})
            .set_parent(track)
            .id();
    spawn_full_node({fill, cmds});
    // Runs after the full node, so the fill's children are that node and then the doomed share;
    // the track's are trail, fill, shield and then the callers' texts.
    spawn_health_overlays(cmds, track, fill);
    return track;
}

// Differs from the health fill in having no trail and in a first Smooth number of 0 instead of
// 100.
void spawn_resource_fill(ChildSpawner track, FrameSubject subject) {
    const Entity fill =
        track.cmds
            .spawn(full_size_node(), ui::BackgroundColor{body_colors::resource},
                   Smooth{std::nullopt, 0.0f, 0.0f, 100.0f, 100.0f, 100.0f, false},
                   FillUnit{}, FrameResource{subject})
            .set_parent(track.entity)
            .id();
    spawn_full_node({fill, track.cmds});
}

/// A plain holder in the track's flow with the text and its eight one-pixel outline copies;
/// returns the text.
Entity spawn_outlined_text(ChildSpawner track, const TextLook& look) {
    // The eight neighbours of the text's own position: four sides, then four corners.
    static constexpr std::array<glm::vec2, 8> offsets{
        glm::vec2{-1, 0}, glm::vec2{1, 0},   glm::vec2{0, -1}, glm::vec2{0, 1},
        glm::vec2{-1, -1}, glm::vec2{1, -1}, glm::vec2{-1, 1}, glm::vec2{1, 1}};
    Commands& cmds = track.cmds;
    // The holder counts as one item in the track's spacing. The copies are absolute, so the text
    // alone gives it its size.
    const Entity holder = spawn_node(track, ui::Node{});
    // The text is spawned first because each copy stores its id in OutlineOf. Its z-index must be
    // above 0, since the copies have none and are spawned after it.
    const Entity text = spawn_text({holder, cmds}, look);
    for (const glm::vec2 offset : offsets) {
        ui::Node style;
        style.position_type = ui::PositionType::Absolute;
        style.left = ui::px(offset.x);
        style.top = ui::px(offset.y);
        // A copy takes neither string nor font size from the look; it starts empty in the default
        // font, tied to its text only by OutlineOf. It ignores the pointer, so that it doesn't
        // cover a pickable text.
        cmds.spawn(style, ui::Text{std::string()}, ui::TextFont{}, ui::TextColor{ui::black},
                   ui::TextLayout{ui::Justify::Left, ui::LineBreak::NoWrap},
                   ui::Pickable::ignore(), OutlineOf{text})
            .set_parent(holder);
    }
    return text;
}

// Shade and ring are siblings of the portrait and the column, at depths 4 and 5, so the ring stays
// visible over a shade. Both ignore the pointer, which leaves the parts below them pickable.
void spawn_shade_and_ring(ChildSpawner body, FrameSubject subject, const BodySizes& sizes) {
    Commands& cmds = body.cmds;
    ui::Node shade_style = covering(0.0f);
    shade_style.align_items = ui::AlignItems::Center;
    shade_style.justify_content = ui::JustifyContent::Center;
    const Entity shade =
        cmds.spawn(shade_style, ui::BackgroundColor{ui::transparent}, ui::ZIndex{4},
                   ui::Pickable::ignore(), FrameShade{subject, std::nullopt, 0.0f, 0.0f})
            .set_parent(body.entity)
            .id();
    const Entity label =
        spawn_text({shade, cmds}, TextLook{sizes.shade_font, body_colors::label, false, 0, false});
    cmds.entity(label).insert(FrameShadeLabel{subject});

    // NOTE: the ring hangs just outside the body's edge, between it and the frame's art, so
    // that it keeps the body's whole padding clear of the bars and their texts.
    ui::Node ring_style = covering(-ring_outset);
    // The border is as wide as the outset, 2 px, so the ring's inner edge falls on the body's
    // edge. A wider border alone would reach into the padding.
    ring_style.border = ui::UiRect::all(ui::px(2));
    cmds.spawn(ring_style, ui::BorderColor::all(body_colors::ring), ui::ZIndex{5},
               ui::Pickable::ignore(), transform::Visibility{transform::Visibility::Mode::Hidden},
               FrameRing{subject})
        .set_parent(body.entity);
}

ui::Node bar_track(float width, float height) {
    ui::Node style;
    style.width = ui::px(width);
    style.height = ui::px(height);
    style.margin.top = ui::px(2);
    // Only the horizontal axis is set to clip; the compact resource bar is 7 px high but holds a
    // 10 px text.
    style.overflow.x = ui::OverflowAxis::Clip;
    style.align_items = ui::AlignItems::Center;
    // Centres a lone text in the bar; the dense column replaces this with spacing between its two
    // texts.
    style.justify_content = ui::JustifyContent::Center;
    return style;
}

}  // namespace
}  // namespace vornhall::play
