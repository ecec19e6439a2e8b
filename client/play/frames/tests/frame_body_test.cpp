/*
 * Lays out the body of a unit frame for each kind on a test surface and checks its sizes, sides,
 * starting state, text outlines and utility cells. A test first calls build(), which makes a fresh
 * app, spawns one body under an absolutely placed root and runs the layout. The helpers then find
 * entities by marker component and read their components, sizes and rects from that app's world.
 * Calls to the overlay builder reach the tests through a namespace-level vector that build()
 * empties.
 */
#include "client/play/frames/frame_body.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform.hpp"

#include "client/play/frames/frame_parts.hpp"
#include "client/play/frames/tests/layout_fixture.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {
namespace {
namespace frame_body_test {

using namespace ecs;

/// Portraits the overlay builder was asked to cover, with their countdown flag.
std::vector<std::pair<Entity, bool>> overlaid;

// Handed to the frame code through FrameContext in place of a real overlay builder. A frame body
// names no unit for its portrait overlay, so anything but nullopt fails here. The entity noted is
// the parent the overlay would be built under.
void record_overlay(ChildSpawner parent, std::optional<std::uint16_t> unit, bool countdown) {
    EXPECT_EQ(unit, std::nullopt);
    overlaid.emplace_back(parent.entity, countdown);
}

/// One frame body (and, for teammates and enemies, its utility row) under a root placed at
/// (400, 200) on the layout surface.
class FrameBody : public ::testing::Test {
protected:
    // Can be called more than once in a test. The vector is cleared because it outlives the
    // fixture, and the old app is replaced, so entities kept from an earlier call must not be used
    // with the new world.
    void build(FrameKind kind) {
        overlaid.clear();
        app_ = std::make_unique<test::LayoutApp>();
        root = ui().build([&](Commands& cmds) {
            ui::Node style;
            style.position_type = ui::PositionType::Absolute;
            style.left = ui::px(400);
            style.top = ui::px(200);
            style.flex_direction = ui::FlexDirection::Column;
            style.align_items = ui::AlignItems::Start;
            const Entity made = cmds.spawn(style).id();
            const FrameContext context{ChildSpawner{made, cmds}, record_overlay};
            spawn_frame_body(context, kind, 1);
            // These two kinds get a second child under the root, after the body. For the other
            // kinds the body is the root's one child made here.
            if (kind == FrameKind::Party || kind == FrameKind::Zizor) {
                spawn_frame_utilities(context, kind, 1);
            }
            return made;
        });
        // Sizes and rects are results of the layout, so this has to run before a test measures
        // anything.
        ui().lay_out();
    }
    template <class Marker>
    std::vector<Entity> all_with() {
        // Collected into a vector of its own, so a caller can look up further components or run
        // other queries while going through the result.
        std::vector<Entity> found;
        for (Entity e : ui().world().query<Entity, With<Marker>>()) {
            found.push_back(e);
        }
        return found;
    }
    // Demands exactly one match but lets the test go on: with none it returns the null entity,
    // with several the first. EXPECT is used because gtest's ASSERT macros need a function
    // returning void.
    template <class Marker>
    Entity one() {
        const std::vector<Entity> found = all_with<Marker>();
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? Entity::null() : found.front();
    }
    // The entity must have a parent, since the result of get is dereferenced at once.
    Entity parent_of(Entity e) { return ui().world().get<Parent>(e)->entity; }
    // Looks at the entity's own Visibility alone. An entity without the component counts as shown,
    // and a hidden ancestor is not noticed.
    bool is_hidden(Entity e) {
        const transform::Visibility* shown = ui().world().get<transform::Visibility>(e);
        return shown != nullptr && shown->mode == transform::Visibility::Mode::Hidden;
    }

    test::LayoutApp& ui() { return *app_; }

    std::unique_ptr<test::LayoutApp> app_;
    Entity root;
};

// What one kind of frame must measure. The body's padding is not listed because it follows from
// edge: a fifth of it, so 30 gives 6 px and 22 gives 4.4 px.
struct Sizes {
    FrameKind kind;
    float edge;
    float portrait;
    float column;
    float health;
    float resource;
    float name_font;
    bool portrait_right;
};

class FrameBodySizes : public FrameBody, public ::testing::WithParamInterface<Sizes> {};

TEST_P(FrameBodySizes, PortraitBarsAndSideByKind) {
    const Sizes want = GetParam();
    build(want.kind);
    World& world = ui().world();
    // The index 1 matches the one build() passes when spawning, so a body that lost its subject's
    // kind or index would fail the comparison.
    const FrameSubject subject{want.kind, 1};
    const bool is_party = want.kind == FrameKind::Party || want.kind == FrameKind::Zizor;

    const Entity body = ui().children(root).front();
    EXPECT_EQ(*world.get<Backdrop>(body), Backdrop{want.edge});
    EXPECT_EQ(world.get<ui::Node>(body)->padding, ui::UiRect::all(ui::px(want.edge * 0.2f)));

    const Entity portrait = one<FramePortrait>();
    EXPECT_EQ(world.get<FramePortrait>(portrait)->subject, subject);
    EXPECT_EQ(ui().size(portrait), glm::vec2(want.portrait, want.portrait));
    // A default handle: the portrait node exists from the start but has no picture yet.
    EXPECT_EQ(world.get<ui::ImageNode>(portrait)->image, render::Handle<render::Image>{});
    // Comparing the whole vector also catches a second overlay or one built under another entity,
    // not just a missing countdown flag.
    EXPECT_EQ(overlaid, (std::vector<std::pair<Entity, bool>>{{portrait, true}}));

    const Entity health = one<FrameHealth>();
    const Entity resource = one<FrameResource>();
    // The fill sits inside a track, and the track carries the bar's size. The fill would be a poor
    // measure later on, as its width stands for a level.
    const Entity health_track = parent_of(health);
    EXPECT_NEAR(ui().size(health_track).x, want.column, 0.01f);
    EXPECT_FLOAT_EQ(ui().size(health_track).y, want.health);
    EXPECT_NEAR(ui().size(parent_of(resource)).x, want.column, 0.01f);
    EXPECT_FLOAT_EQ(ui().size(parent_of(resource)).y, want.resource);
    EXPECT_EQ(parent_of(resource), one<FrameResourceTrack>());
    // Bars start full, so the health fill covers its track exactly.
    EXPECT_EQ(ui().size(health), ui().size(health_track));
    const float column_left = ui().rect(health_track).min.x;
    if (want.portrait_right) {
        EXPECT_GT(ui().rect(portrait).min.x, ui().rect(health_track).max.x);
    } else {
        EXPECT_LT(ui().rect(portrait).max.x, column_left);
    }
    // 5 px of column margin on either side of the bars.
    const float gap = want.portrait_right
                          ? ui().rect(portrait).min.x - ui().rect(health_track).max.x
                          : column_left - ui().rect(portrait).max.x;
    EXPECT_FLOAT_EQ(gap, 5.0f);

    // Party and Zizor frames have no banner: their name stands inside the health bar and has a
    // limited room. The other kinds put the name in a banner as wide as the bars and have no spec
    // text.
    if (is_party) {
        EXPECT_TRUE(all_with<FrameBanner>().empty());
        EXPECT_EQ(*world.get<NameRoom>(one<FrameName>()), NameRoom{108.0f});
        EXPECT_EQ(world.get<FrameSpec>(one<FrameSpec>())->subject, subject);
    } else {
        const Entity banner = one<FrameBanner>();
        EXPECT_NEAR(ui().size(banner).x, want.column, 0.01f);
        EXPECT_EQ(parent_of(one<FrameName>()), banner);
        EXPECT_TRUE(all_with<FrameSpec>().empty());
    }
    EXPECT_EQ(world.get<ui::TextFont>(one<FrameName>())->font_size, want.name_font);
}

// Each row runs as a test with its own app. Player and Target differ in the portrait's side alone,
// as do Party and Zizor; the three small kinds share their measures.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FrameBodySizes,
    ::testing::Values(Sizes{FrameKind::Player, 30, 52, 150, 18, 14, 14, false},
                      Sizes{FrameKind::Target, 30, 52, 150, 18, 14, 14, true},
                      Sizes{FrameKind::TargetOfTarget, 22, 38, 112, 14, 7, 12, true},
                      Sizes{FrameKind::Focus, 22, 38, 112, 14, 7, 12, false},
                      Sizes{FrameKind::Party, 30, 54, 150, 36, 14, 12, false},
                      Sizes{FrameKind::Zizor, 30, 54, 150, 36, 14, 12, true},
                      Sizes{FrameKind::Pet, 22, 38, 112, 14, 7, 12, false}));

TEST_F(FrameBody, StartsEmptyWithHiddenRingAndNarrowOverlays) {
    // One kind with a banner and one with its texts in the bars, so both layouts are covered.
    for (const FrameKind kind : {FrameKind::Player, FrameKind::Party}) {
        SCOPED_TRACE(static_cast<int>(kind));
        build(kind);
        World& world = ui().world();
        for (auto [entity, text] : world.query<Entity, const ui::Text&>()) {
            EXPECT_EQ(text.value, "");
        }
        // A width in percent is taken from the parent, so an overlay inside the fill is measured
        // against the health present and not against the whole track.
        for (Entity overlay : all_with<Doomed>()) {
            EXPECT_EQ(world.get<ui::Node>(overlay)->width, ui::percent(0));
            EXPECT_EQ(parent_of(overlay), one<FrameHealth>()) << "inside the fill";
        }
        EXPECT_EQ(world.get<ui::Node>(one<Shielded>())->width, ui::percent(0));
        const Entity ring = one<FrameRing>();
        EXPECT_TRUE(is_hidden(ring));
        // The ring lies outside the body's padding, clear of everything inside it.
        EXPECT_EQ(world.get<ui::Node>(ring)->left, ui::px(-2.0f));
        EXPECT_EQ(world.get<ui::Node>(ring)->top, ui::px(-2.0f));
        EXPECT_EQ(*world.get<ui::ZIndex>(ring), ui::ZIndex{5});
        EXPECT_EQ(*world.get<ui::ZIndex>(one<FrameShade>()), ui::ZIndex{4});
        // The shade is spawned with the body but paints nothing until it is given a colour.
        EXPECT_EQ(world.get<ui::BackgroundColor>(one<FrameShade>())->color, ui::transparent);
        EXPECT_EQ(*world.get<WantedName>(one<FrameName>()), WantedName{});

        // The health fill trails a pale layer spawned before it; the resource fill none.
        const Smooth& health = *world.get<Smooth>(one<FrameHealth>());
        // An ASSERT, because the optional is dereferenced below and the test cannot go on without
        // it.
        ASSERT_TRUE(health.trail.has_value());
        const std::vector<Entity> track = ui().children(parent_of(one<FrameHealth>()));
        // Later siblings are painted over earlier ones, so the pale layer has to come first to lie
        // under the health fill.
        EXPECT_EQ(track.front(), *health.trail);
        EXPECT_EQ(track[1], one<FrameHealth>());
        // The trail's level starts at 100 like the target, yet its node has no width, so no pale
        // strip shows on a fresh frame.
        EXPECT_EQ(world.get<ui::Node>(*health.trail)->width, ui::percent(0));
        EXPECT_EQ(health.trail_level, 100.0f);
        EXPECT_EQ(health.target, 100.0f);
        const Smooth& resource = *world.get<Smooth>(one<FrameResource>());
        EXPECT_EQ(resource.trail, std::nullopt);
        EXPECT_EQ(resource.trail_level, 0.0f);
        EXPECT_EQ(resource.current, 100.0f);

        // Each fill is glossed.
        for (Entity fill : {one<FrameHealth>(), one<FrameResource>()}) {
            bool has_gloss = false;
            // Only direct children are searched, and one with a gradient is enough.
            for (Entity child : ui().children(fill)) {
                has_gloss = has_gloss || world.has<ui::BackgroundGradient>(child);
            }
            EXPECT_TRUE(has_gloss);
        }
            }
}

TEST_F(FrameBody, TeammateAndEnemyTextsAreRingedByEightCopies) {
    build(FrameKind::Zizor);
    World& world = ui().world();
    // Sides first, then corners. The order matters: it is compared with the order in which the
    // copies were spawned.
    const std::vector<glm::vec2> offsets{{-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                         {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const Entity texts[] = {one<FrameName>(), one<FrameHealthText>(), one<FrameSpec>(),
                            one<FrameResourceText>()};
    for (Entity text : texts) {
        const std::vector<Entity> holder = ui().children(parent_of(text));
        // One text and its eight copies. The loop below indexes up to holder[8], so a wrong count
        // must end the test here.
        ASSERT_EQ(holder.size(), 9u);
        EXPECT_EQ(holder.front(), text);
        // The text is spawned before its copies and would be painted under them. The higher index
        // lifts it back on top.
        EXPECT_EQ(*world.get<ui::ZIndex>(text), ui::ZIndex{1});
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const Entity copy = holder[i + 1];
            EXPECT_EQ(*world.get<OutlineOf>(copy), OutlineOf{text});
            const ui::Node& style = *world.get<ui::Node>(copy);
            // Absolute placement keeps the copies out of the flow, so they overlap the text and do
            // not widen its holder.
            EXPECT_EQ(style.position_type, ui::PositionType::Absolute);
            EXPECT_EQ(style.left, ui::px(offsets[i].x));
            EXPECT_EQ(style.top, ui::px(offsets[i].y));
            EXPECT_EQ(world.get<ui::TextColor>(copy)->color, ui::black);
            EXPECT_FALSE(world.has<ui::TextShadow>(copy));
        }
    }
    // Name and spec at the left end of their bar, health and resource texts at the right.
    const Entity health_track = parent_of(parent_of(one<FrameName>()));
    // Two steps up from the name: first the holder it shares with its copies, then the track.
    EXPECT_EQ(ui().size(health_track), glm::vec2(150.0f, 36.0f));
    EXPECT_EQ(world.get<ui::Node>(health_track)->justify_content,
              ui::JustifyContent::SpaceBetween);
}

TEST_F(FrameBody, UtilityCellsStandBesideTheFrameAwayFromThePortrait) {
    for (const FrameKind kind : {FrameKind::Party, FrameKind::Zizor}) {
        SCOPED_TRACE(static_cast<int>(kind));
        build(kind);
        World& world = ui().world();
        // Cells are stored by slot, so the order in which the query yields them does not matter.
        // The ASSERT on the slot guards the write into this vector.
        std::vector<Entity> cells(2);
        for (auto [entity, cell] : world.query<Entity, const FrameUtility&>()) {
            ASSERT_LT(cell.slot, 2u);
            EXPECT_EQ(cell.subject, (FrameSubject{kind, 1}));
            cells[cell.slot] = entity;
        }
        for (Entity cell : cells) {
            // Hidden cells still take up their place in the layout, which is why their size and
            // position can be checked here.
            EXPECT_TRUE(is_hidden(cell));
            EXPECT_EQ(ui().size(cell), glm::vec2(34.0f, 34.0f));
        }
        const Entity row = parent_of(cells[0]);
        EXPECT_EQ(ui().children(root).back(), row);
        const ui::Rect frame = ui().rect(root);
        EXPECT_FLOAT_EQ(ui().rect(row).min.y, frame.min.y + 16.0f);
        if (kind == FrameKind::Party) {
            // With the root at x = 400 the first cell starts at 632 and ends at 666, and the
            // second starts at 669.
            EXPECT_FLOAT_EQ(ui().rect(cells[0]).min.x, frame.min.x + 232.0f);
            EXPECT_FLOAT_EQ(ui().rect(cells[1]).min.x, ui().rect(cells[0]).max.x + 3.0f);
        } else {
            // The first cell is the one nearest the frame, 6 px to its left.
            EXPECT_FLOAT_EQ(ui().rect(cells[0]).max.x, frame.min.x - 6.0f);
            // Mirrored: the first cell spans 360 to 394, so the second ends at 357 and the slots
            // count away from the frame.
            EXPECT_FLOAT_EQ(ui().rect(cells[1]).max.x, ui().rect(cells[0]).min.x - 3.0f);
        }
            }
}

}  // namespace frame_body_test
}  // namespace
}  // namespace vornhall::play
