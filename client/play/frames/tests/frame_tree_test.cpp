#include "client/play/frames/frame_tree.hpp"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/castbar/cast_bar.hpp"
#include "client/play/frames/frame_columns.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/frames/frames_plugin.hpp"
#include "client/play/frames/tests/frames_fixture.hpp"
#include "client/play/shared/stands_watching.hpp"
#include "client/toolkit/hud_placement.hpp"

namespace vornhall::play {
namespace {
namespace frame_tree_test {

using namespace ecs;

/// Every frame's subject: the tree builds exactly these, whatever the bracket.
std::vector<FrameSubject> every_subject() {
    std::vector<FrameSubject> all{{FrameKind::Player, 0},         {FrameKind::Pet, 0},
                                  {FrameKind::Target, 0},         {FrameKind::TargetOfTarget, 0},
                                  {FrameKind::Focus, 0}};
    for (std::size_t n = 0; n < 4; ++n) {
        all.push_back({FrameKind::Party, n});
    }
    for (std::size_t n = 0; n < 5; ++n) {
        all.push_back({FrameKind::Zizor, n});
    }
    return all;
}

void show_every_frame(Query<const FrameRoot&, transform::Visibility&, ui::Node&> roots);

class FrameTree : public ::testing::Test {
protected:
    /// Enters the town with every frame shown, as if each had its unit.
    void enter_town_showing_every_frame() {
        frames.go(AppState::Lobby);
        frames.go(AppState::Town);
        frames.app.add_systems(Update, system(show_every_frame).after(FrameSteps::Visibility));
    }
    /// The number of entities of each frame part, named.
    std::vector<std::pair<std::string, std::size_t>> part_counts() {
        return {
            {"containers", containers().size()},
            {"column rooms", frames.all_with<ColumnRoom>().size()},
            {"movable parts", frames.all_with<HudMovable>().size()},
            {"frame roots", frames.all_with<FrameRoot>().size()},
            {"bodies", frames.all_with<Backdrop>().size()},
            {"portraits", frames.all_with<FramePortrait>().size()},
            {"health fills", frames.all_with<FrameHealth>().size()},
            {"cast bars", frames.all_with<FrameCast>().size()},
            {"aura rows", frames.all_with<AuraLine>().size()},
            {"rune rows", frames.all_with<RuneRow>().size()},
            {"rune cells", frames.all_with<RuneIcon>().size()},
            {"combo rows", frames.all_with<ComboRow>().size()},
            {"combo pips", frames.all_with<ComboPip>().size()},
            {"pet bars", frames.all_with<PetBar>().size()},
            {"utility cells", frames.all_with<FrameUtility>().size()},
            {"outline copies", frames.all_with<OutlineOf>().size()},
        };
    }
    /// The nearest frame root at or above `entity`.
    Entity nearest_root(Entity entity) {
        while (!entity.is_null() && !frames.world().has<FrameRoot>(entity)) {
            entity = frames.parent_of(entity);
        }
        return entity;
    }
    /// The HUD containers: the children of the layers that go with the world, the columns'
    /// rooms apart.
    std::vector<Entity> containers() {
        std::vector<Entity> found;
        for (Entity layer : frames.world().query<Entity, With<DespawnOnExit<InWorld>>>()) {
            for (Entity container : frames.children(layer)) {
                if (!frames.world().has<ColumnRoom>(container)) {
                    found.push_back(container);
                }
            }
        }
        return found;
    }

    test::FramesApp frames;
};

TEST_F(FrameTree, EachEntryIntoTheWorldBuildsOneSetAndLeavingTakesItAway) {
    const std::vector<std::pair<std::string, std::size_t>> one_set{
        {"containers", 5},
        // The teammates' and the enemies' columns each claim their room beside them.
        {"column rooms", 2},
        {"movable parts", 6},
        {"frame roots", 14},
        {"bodies", 14},
        {"portraits", 14},
        {"health fills", 14},
        {"cast bars", 14},
        // Two rows for every frame but the target's target.
        {"aura rows", 26},
        // Player, target, four teammates and five enemies.
        {"rune rows", 11},
        {"rune cells", 66},
        {"combo rows", 1},
        {"combo pips", 5},
        {"pet bars", 9},
        {"utility cells", 18},
        // Four outlined texts of eight copies on each teammate and enemy frame.
        {"outline copies", 9 * 4 * 8},
    };
    std::vector<std::pair<std::string, std::size_t>> nothing = one_set;
    for (auto& [name, count] : nothing) {
        count = 0;
    }

    frames.go(AppState::Lobby);
    EXPECT_EQ(part_counts(), nothing);
    frames.go(AppState::Town);
    EXPECT_EQ(part_counts(), one_set);
    const std::vector<Entity> town_roots = frames.all_with<FrameRoot>();
    // A match entered from the town rebuilds the world.
    frames.go(AppState::Match);
    EXPECT_EQ(part_counts(), one_set);
    for (Entity old : town_roots) {
        EXPECT_FALSE(frames.world().is_alive(old));
    }
    frames.go(AppState::Lobby);
    EXPECT_EQ(part_counts(), nothing);
    EXPECT_EQ(frames.world().resource<PressedFrame>(), PressedFrame{});
}

TEST_F(FrameTree, FramesNestAndOrderTheirRowsByKind) {
    frames.go(AppState::Lobby);
    frames.go(AppState::Town);
    World& world = frames.world();

    std::set<HudPart> parts;
    for (auto [entity, movable] : world.query<Entity, const HudMovable&>()) {
        parts.insert(movable.part);
        if (movable.part != HudPart::TargetOfTarget) {
            const ui::Pickable* pickable = world.get<ui::Pickable>(entity);
            EXPECT_TRUE(pickable != nullptr && *pickable == ui::Pickable::ignore())
                << "a container takes the pointer";
        }
    }
    EXPECT_EQ(parts, (std::set<HudPart>{HudPart::Player, HudPart::Target, HudPart::TargetOfTarget,
                                        HudPart::Focus, HudPart::Party, HudPart::Zizor}));

    for (const FrameSubject subject : every_subject()) {
        SCOPED_TRACE(static_cast<int>(subject.kind) * 10 + static_cast<int>(subject.index));
        const Entity root = frames.root_of(subject);
        ASSERT_FALSE(root.is_null());
        EXPECT_TRUE(frames.is_hidden(root));
        EXPECT_EQ(*world.get<ui::Interaction>(root), ui::Interaction::None);
        const std::vector<Entity> kids = frames.children(root);
        ASSERT_GE(kids.size(), 2u);
        EXPECT_TRUE(world.has<Backdrop>(kids.front())) << "the body comes first";
        // The cast bars and aura rows of a frame name its subject.
        for (Entity cast : frames.below<FrameCast>(root)) {
            if (nearest_root(cast) == root) {
                EXPECT_EQ(world.get<FrameCast>(cast)->subject, subject);
            }
        }
    }

    // The nested frames hang from their frame's root, as its last child.
    const Entity player = frames.root_of({FrameKind::Player, 0});
    const Entity target = frames.root_of({FrameKind::Target, 0});
    const Entity pet = frames.root_of({FrameKind::Pet, 0});
    const Entity target_of_target = frames.root_of({FrameKind::TargetOfTarget, 0});
    EXPECT_EQ(frames.children(player).back(), pet);
    EXPECT_EQ(frames.children(target).back(), target_of_target);
    EXPECT_EQ(world.get<HudMovable>(target_of_target)->part, HudPart::TargetOfTarget);
    EXPECT_TRUE(world.has<ComboRow>(frames.children(target)[1])) << "body, then combo row";

    // The lower column's rows, by kind: pet bar, rune row, aura rows and cast slot.
    enum class Row { Pets, Runes, Helpful, Harmful, CastSlot };
    auto rows_of = [&](FrameSubject subject) {
        const std::vector<Entity> kids = frames.children(frames.root_of(subject));
        // The lower column is the last child, or the one before the nested frame.
        const bool nests = subject.kind == FrameKind::Player || subject.kind == FrameKind::Target;
        const Entity column = kids[kids.size() - (nests ? 2 : 1)];
        std::vector<Row> rows;
        for (Entity row : frames.children(column)) {
            if (world.has<PetBar>(row)) {
                rows.push_back(Row::Pets);
            } else if (world.has<RuneRow>(row)) {
                rows.push_back(Row::Runes);
            } else if (const AuraLine* line = world.get<AuraLine>(row)) {
                EXPECT_EQ(line->subject, subject);
                EXPECT_EQ(line->cells, 0u);
                rows.push_back(line->harmful ? Row::Harmful : Row::Helpful);
            } else if (!frames.below<FrameCast>(row).empty()) {
                rows.push_back(Row::CastSlot);
            } else {
                ADD_FAILURE() << "an unknown row in the lower column";
            }
        }
        return rows;
    };
    using enum Row;
    const std::vector<Row> player_rows{Runes, Helpful, Harmful, CastSlot};
    const std::vector<Row> party_rows{Pets, Runes, Helpful, Harmful};
    EXPECT_EQ(rows_of({FrameKind::Player, 0}), player_rows);
    EXPECT_EQ(rows_of({FrameKind::Target, 0}), player_rows);
    EXPECT_EQ(rows_of({FrameKind::Focus, 0}), (std::vector<Row>{Helpful, Harmful, CastSlot}));
    EXPECT_EQ(rows_of({FrameKind::Pet, 0}), (std::vector<Row>{CastSlot, Helpful, Harmful}));
    EXPECT_EQ(rows_of({FrameKind::TargetOfTarget, 0}), (std::vector<Row>{CastSlot}));
    EXPECT_EQ(rows_of({FrameKind::Party, 2}), party_rows);
    EXPECT_EQ(rows_of({FrameKind::Zizor, 4}), party_rows);

    // Rows that wait for their systems start hidden.
    for (Entity row : frames.all_with<RuneRow>()) {
        EXPECT_EQ(world.get<ui::Node>(row)->display, ui::Display::None);
    }
    for (Entity bar : frames.all_with<PetBar>()) {
        EXPECT_TRUE(frames.is_hidden(bar));
    }
    for (Entity bar : frames.all_with<FrameCast>()) {
        EXPECT_TRUE(frames.is_hidden(bar));
    }
}

/// Shows every frame after the frames' own visibility step, as if each had its unit.
void show_every_frame(Query<const FrameRoot&, transform::Visibility&, ui::Node&> roots) {
    for (auto [root, visibility, node] : roots) {
        visibility.set_if_neq(transform::Visibility{transform::Visibility::Mode::Inherited});
        if (node.get().display != ui::Display::Flex) {
            node->display = ui::Display::Flex;
        }
    }
}

TEST_F(FrameTree, TeammateAndEnemyFramesWithoutAUnitTakeNoRoomInTheirColumn) {
    frames.go(AppState::Lobby);
    frames.go(AppState::Town);
    frames.lay_out();
    const Entity party_column = frames.parent_of(frames.root_of({FrameKind::Party, 0}));
    const Entity arena_column = frames.parent_of(frames.root_of({FrameKind::Zizor, 0}));
    for (const Entity column : {party_column, arena_column}) {
        for (const Entity root : frames.children(column)) {
            EXPECT_TRUE(frames.is_hidden(root));
            EXPECT_EQ(frames.world().get<ui::Node>(root)->display, ui::Display::None);
        }
        EXPECT_EQ(frames.size(column).y, 0.0f);
    }
    EXPECT_EQ(frames.world().get<ui::Node>(frames.root_of({FrameKind::Player, 0}))->display,
              ui::Display::Flex)
        << "the player frame has a place of its own";
}

TEST_F(FrameTree, LaysTheFramesOutAroundTheScreen) {
    enter_town_showing_every_frame();
    // NOTE: a full-HD screen, where four party and five arena frames fit their columns.
    frames.world().insert_resource(ui::UiSurface{glm::vec2(1920.0f, 1080.0f), 1.0f});
    frames.lay_out();
    frames.lay_out();
    World& world = frames.world();
    const Entity player = frames.root_of({FrameKind::Player, 0});
    const Entity pet = frames.root_of({FrameKind::Pet, 0});
    const Entity target = frames.root_of({FrameKind::Target, 0});
    const Entity target_of_target = frames.root_of({FrameKind::TargetOfTarget, 0});
    const Entity focus = frames.root_of({FrameKind::Focus, 0});

    // The player's frame ends 150 px left of the middle, 245 px above the bottom; the
    // target's starts 150 px right of it; the focus sits above the target.
    EXPECT_FLOAT_EQ(frames.rect(frames.parent_of(player)).max.x, 960.0f - 150.0f);
    EXPECT_FLOAT_EQ(frames.rect(frames.parent_of(player)).max.y, 1080.0f - 245.0f);
    EXPECT_FLOAT_EQ(frames.rect(frames.parent_of(target)).min.x, 960.0f + 150.0f);
    EXPECT_FLOAT_EQ(frames.rect(frames.parent_of(focus)).max.y, 1080.0f - 432.72f);
    EXPECT_FLOAT_EQ(frames.rect(player).max.x, 810.0f);

    // The nested frames stand 24 px right of theirs, top-aligned.
    EXPECT_FLOAT_EQ(frames.rect(target_of_target).min.x, frames.rect(target).max.x + 24.0f);
    EXPECT_FLOAT_EQ(frames.rect(target_of_target).min.y, frames.rect(target).min.y);
    EXPECT_FLOAT_EQ(frames.rect(pet).min.x, frames.rect(player).max.x + 24.0f);
    EXPECT_FLOAT_EQ(frames.rect(pet).min.y, frames.rect(player).min.y);

    // Row widths: portrait allowance + bars + gap.
    struct Row {
        FrameSubject subject;
        float width;
        float aura_height;
    };
    const Row rows[] = {
        {{FrameKind::Player, 0}, 224.0f, 28.0f},  {{FrameKind::Target, 0}, 224.0f, 28.0f},
        {{FrameKind::Focus, 0}, 168.8f, 21.0f},   {{FrameKind::Pet, 0}, 168.8f, 21.0f},
        {{FrameKind::Party, 1}, 226.0f, 28.0f},   {{FrameKind::Zizor, 3}, 226.0f, 28.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.subject.kind));
        const Entity root = frames.root_of(row.subject);
        for (Entity line : frames.below<AuraLine>(root)) {
            if (world.get<AuraLine>(line)->subject != row.subject) {
                continue;
            }
            EXPECT_NEAR(frames.size(line).x, row.width, 0.01f);
            EXPECT_FLOAT_EQ(frames.size(line).y, row.aura_height);
            EXPECT_NEAR(frames.size(frames.parent_of(line)).x, row.width, 0.01f);
        }
    }
    // The player's lower column hangs under the frame, the top of the column 10.8 px down.
    const Entity player_line = frames.below<AuraLine>(player).front();
    EXPECT_NEAR(frames.rect(frames.parent_of(player_line)).min.y,
                frames.rect(player).max.y + 10.8f, 0.01f);
    EXPECT_FLOAT_EQ(frames.rect(frames.parent_of(player_line)).min.x, frames.rect(player).min.x);

    // The party column is centred between 230 px from the top and the bottom, 16 px from the
    // left; the arena column between 160 px and the bottom, 16 px from the right.
    const Entity party_column = frames.parent_of(frames.root_of({FrameKind::Party, 0}));
    const Entity arena_column = frames.parent_of(frames.root_of({FrameKind::Zizor, 0}));
    EXPECT_NEAR(frames.rect(party_column).center().y, (230.0f + 1080.0f) / 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(frames.rect(party_column).min.x, 16.0f);
    EXPECT_NEAR(frames.rect(arena_column).center().y, (160.0f + 1080.0f) / 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(frames.rect(arena_column).max.x, 1920.0f - 16.0f);
    EXPECT_FLOAT_EQ(frames.rect(frames.root_of({FrameKind::Zizor, 0})).max.x, 1904.0f);
    // Frames of a column are 24 px apart.
    EXPECT_FLOAT_EQ(frames.rect(frames.root_of({FrameKind::Party, 1})).min.y,
                    frames.rect(frames.root_of({FrameKind::Party, 0})).max.y + 24.0f);

    // Teammates' cast bars stand 309 px right of the frame's left edge; enemies' 83 px left
    // of the frame.
    const Entity party = frames.root_of({FrameKind::Party, 0});
    const Entity enemy = frames.root_of({FrameKind::Zizor, 0});
    const Entity party_bar = frames.below<FrameCast>(party).front();
    const Entity enemy_bar = frames.below<FrameCast>(enemy).front();
    EXPECT_FLOAT_EQ(frames.rect(party_bar).min.x, frames.rect(party).min.x + 309.0f);
    EXPECT_FLOAT_EQ(frames.rect(enemy_bar).max.x, frames.rect(enemy).min.x - 83.0f);
    EXPECT_FLOAT_EQ(frames.rect(party_bar).min.y, frames.rect(party).min.y + 6.0f);

    // Cast bars: the normal layout on normal frames, the compact one on compact frames.
    for (auto [bar, cast] : world.query<Entity, const FrameCast&>()) {
        SCOPED_TRACE(static_cast<int>(cast.subject.kind));
        const bool compact = is_compact(cast.subject.kind);
        const CastBarLayout& layout = compact ? cast_layouts::compact : cast_layouts::normal;
        EXPECT_EQ(frames.below<CastIcon>(bar).size(), compact ? 0u : 1u);
        EXPECT_EQ(frames.below<CastTime>(bar).size(), compact ? 0u : 1u);
        const std::vector<Entity> track = frames.below<CastTrack>(bar);
        ASSERT_EQ(track.size(), 1u);
        EXPECT_EQ(frames.size(track.front()), glm::vec2(layout.width, layout.bar_height));
        EXPECT_EQ(world.get<ui::TextFont>(frames.below<CastName>(bar).front())->font_size,
                  layout.font_size);
    }
}

TEST_F(FrameTree, AColumnShrunkShortOfRoomStillClaimsItsRoomAtFullSize) {
    frames.go(AppState::Lobby);
    frames.go(AppState::Town);
    World& world = frames.world();
    const auto room_of = [&](FrameKind kind) {
        const Entity column = frames.parent_of(frames.root_of({kind, 0}));
        return world.get<FrameColumn>(frames.parent_of(column))->room;
    };
    const Entity party_room = room_of(FrameKind::Party);
    const Entity arena_room = room_of(FrameKind::Zizor);
    for (int i = 0; i < 3; ++i) {
        frames.lay_out();
    }
    // Columns that show no frame claim nothing.
    EXPECT_EQ(frames.size(party_room), glm::vec2(0.0f));
    EXPECT_EQ(frames.size(arena_room), glm::vec2(0.0f));
    EXPECT_TRUE(world.has<KeepsChatClear>(party_room));

    // Four teammates and five enemies on 1280 x 720: both columns are taller than the
    // screen and shrink, but their rooms run from their tops down their full heights.
    frames.app.add_systems(Update, system(show_every_frame).after(FrameSteps::Visibility));
    for (int i = 0; i < 3; ++i) {
        frames.lay_out();
    }
    struct Column {
        FrameKind kind;
        Entity room;
        float top;
    };
    for (const Column& c : {Column{FrameKind::Party, party_room, 230.0f},
                            Column{FrameKind::Zizor, arena_room, 160.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const Entity column = frames.parent_of(frames.root_of({c.kind, 0}));
        const float full = frames.size(column).y;
        ASSERT_GT(full, 720.0f - c.top);
        EXPECT_LT(world.get<ui::UiTransform>(column)->scale.y, 1.0f);
        EXPECT_FLOAT_EQ(frames.rect(c.room).min.y, c.top);
        EXPECT_NEAR(frames.size(c.room).y, full + frame_columns::clearance, 0.5f);
        EXPECT_NEAR(frames.size(c.room).x, frames.size(column).x, 0.5f);
    }
    EXPECT_LT(frames.rect(party_room).max.x, 640.0f);
    EXPECT_GT(frames.rect(arena_room).min.x, 640.0f);
}

TEST_F(FrameTree, InTheStandsTheTeammatesColumnStartsWhereTheEnemiesDoes) {
    enter_town_showing_every_frame();
    World& world = frames.world();
    const auto space_of = [&](FrameKind kind) {
        const Entity column = frames.parent_of(frames.root_of({kind, 0}));
        return frames.parent_of(column);
    };
    const auto top_of = [&](FrameKind kind) {
        const ui::Val top = world.get<ui::Node>(space_of(kind))->top;
        EXPECT_EQ(top.kind, ui::ValKind::Px);
        return top.value;
    };
    const auto room_top = [&](FrameKind kind) {
        return frames.rect(world.get<FrameColumn>(space_of(kind))->room).min.y;
    };
    // A player's teammates stand below the enemies; from the stands both sides are whole
    // teams, and the teammates' column starts at the enemies' top, its room with it.
    for (const bool watching : {false, true, false}) {
        SCOPED_TRACE(watching ? "in the stands" : "playing");
        world.insert_resource(Stands{watching});
        for (int i = 0; i < 3; ++i) {
            frames.lay_out();
        }
        const float party = watching ? 160.0f : 230.0f;
        EXPECT_FLOAT_EQ(top_of(FrameKind::Party), party);
        EXPECT_FLOAT_EQ(room_top(FrameKind::Party), party);
        EXPECT_FLOAT_EQ(top_of(FrameKind::Zizor), 160.0f);
        EXPECT_FLOAT_EQ(room_top(FrameKind::Zizor), 160.0f);
    }
}

TEST_F(FrameTree, InTheStandsBothColumnsTakeTheSameSizeWhenOneIsShortOfRoom) {
    enter_town_showing_every_frame();
    World& world = frames.world();
    const auto scale_of = [&](FrameKind kind) {
        const Entity column = frames.parent_of(frames.root_of({kind, 0}));
        return world.get<ui::UiTransform>(column)->scale.y;
    };
    // NOTE: four teammates and five enemies on 1280 x 720: the two columns are of different
    // heights, and both taller than the screen.
    for (const bool watching : {false, true, false}) {
        SCOPED_TRACE(watching ? "in the stands" : "playing");
        world.insert_resource(Stands{watching});
        for (int i = 0; i < 3; ++i) {
            frames.lay_out();
        }
        const float party = scale_of(FrameKind::Party);
        const float enemies = scale_of(FrameKind::Zizor);
        EXPECT_LT(party, 1.0f);
        EXPECT_LT(enemies, 1.0f);
        if (watching) {
            EXPECT_FLOAT_EQ(party, enemies) << "the two sides alike";
        } else {
            EXPECT_GT(std::abs(party - enemies), 0.01f) << "each column its own fit";
        }
    }
}

TEST_F(FrameTree, InAVideosPictureTheFramesStandAsInAWindowOfThePicturesSize) {
    enter_town_showing_every_frame();
    World& world = frames.world();
    /// Where the frames stand: the player frame's rectangle and each column's, logical px.
    const auto placed = [&] {
        std::vector<ui::Rect> out;
        const auto logical = [&](Entity entity) {
            const ui::ComputedNode& node = *world.get<ui::ComputedNode>(entity);
            const ui::UiGlobalTransform& at = *world.get<ui::UiGlobalTransform>(entity);
            return drawn_box_rect(node, at);
        };
        out.push_back(logical(frames.root_of({FrameKind::Player, 0})));
        for (const FrameKind kind : {FrameKind::Party, FrameKind::Zizor}) {
            out.push_back(logical(frames.parent_of(frames.root_of({kind, 0}))));
        }
        return out;
    };
    const auto lay_out = [&] {
        for (int i = 0; i < 4; ++i) {
            frames.lay_out();
        }
    };
    struct Picture {
        const char* what;
        glm::vec2 size;
        float scale;
    };
    // NOTE: as a video is saved from a window of 1280 x 720: 1080p at 1.5, and the portrait
    // frame laid out 840 px wide.
    for (const Picture& picture : {Picture{"1080p", {1920.0f, 1080.0f}, 1.5f},
                                   Picture{"vertical", {1080.0f, 1920.0f}, 1080.0f / 840.0f}}) {
        SCOPED_TRACE(picture.what);
        world.insert_resource(ui::UiSurface{picture.size / picture.scale, 1.0f});
        lay_out();
        const std::vector<ui::Rect> in_window = placed();

        world.insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
        std::vector<Entity> roots;
        for (auto [root, node] :
             world.query<Entity, const ui::Node&, ecs::Without<ecs::Parent>>()) {
            roots.push_back(root);
        }
        for (const Entity root : roots) {
            world.insert(root, ui::UiTargetImage{{}, picture.size, picture.scale});
        }
        lay_out();
        const std::vector<ui::Rect> in_picture = placed();
        ASSERT_EQ(in_picture.size(), in_window.size());
        for (std::size_t i = 0; i < in_window.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "the player frame" : i == 1 ? "the teammates" : "the enemies");
            // NOTE: within a pixel, as the picture's layout snaps to its own pixels.
            EXPECT_NEAR(in_picture[i].min.x, in_window[i].min.x, 1.0f);
            EXPECT_NEAR(in_picture[i].min.y, in_window[i].min.y, 1.0f);
            EXPECT_NEAR(in_picture[i].max.x, in_window[i].max.x, 1.0f);
            EXPECT_NEAR(in_picture[i].max.y, in_window[i].max.y, 1.0f);
        }
        for (const Entity root : roots) {
            world.remove<ui::UiTargetImage>(root);
        }
    }
}

TEST_F(FrameTree, ASteadyFrameInTheWorldWritesNothing) {
    frames.go(AppState::Lobby);
    frames.go(AppState::Town);
    toolkit::test::use_fixed_step(frames.app, std::chrono::milliseconds(16));
    for (int i = 0; i < 4; ++i) {
        frames.app.update();
    }
    const FrameWrites idle = count_idle_writes(frames.app, 2);
    EXPECT_TRUE(idle.by_type.empty()) << idle.describe();
}

}  // namespace frame_tree_test
}  // namespace
}  // namespace vornhall::play
