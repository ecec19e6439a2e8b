// The curtain's team row: both sides with portraits, names and spec lines.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/decoration.hpp"

#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/warm_up/tests/curtain_fixture.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::play::warm_up {
namespace {
namespace teams_test {

using namespace vornhall::ecs;
using test::CurtainApp;

// The class colour lookup and the check on a name's text colour share this value, so the two
// cannot drift apart.
constexpr ui::Color mage_color = ui::srgba(0.25f, 0.78f, 0.92f, 1.0f);

/// A match curtain with the manifest loaded, the mage's portrait ready (the warrior has none)
/// and class colours.
class CurtainTeamsTest : public ::testing::Test {
protected:
    // The callback reaches loader through this, which works because loader is declared before c
    // and members are made in that order. With c declared first, the callback could use a pointer
    // that does not exist yet.
    CurtainTeamsTest()
        : c([this](App& made) {
              made.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
              content::visuals::Visuals visuals;
              visuals.classes[CurtainApp::mage].portrait = "portraits/mage.blp";
              // The warrior has an entry with a scale but no portrait, so the empty frame is
              // tested for a class the visuals do know.
              visuals.classes[CurtainApp::warrior].scale = 1.1f;
              made.insert_resource(std::move(visuals));
              loader->ready("portraits/mage.blp", 42);
              made.insert_resource(IconSource{loader});
              made.insert_resource(scoreboard::ClassColors{[](std::string_view key) {
                  return key == "mage" ? mage_color : scoreboard::unknown_class_color;
              }});
          }) {}

    void load_manifest() { toolkit::test::load_manifest(c.world(), wc3::ManifestAsset{}); }

    /// The team row's children, described: "column(...)", "vs"; a seat as
    /// "[portrait|empty] name/line".
    [[nodiscard]] std::vector<std::string> row() {
        // An empty result means either no CurtainTeams entity or one without children; the tests
        // that expect nothing accept both.
        std::vector<std::string> out;
        World& w = c.world();
        for (auto [entity, teams] : w.query<Entity, const CurtainTeams&>()) {
            for (const Entity child : w.children_of(entity)) {
                if (const ui::Text* text = w.get<ui::Text>(child)) {
                    out.push_back(text->value);
                    continue;
                }
                std::string column = "column(";
                for (const Entity seat : w.children_of(child)) {
                    // The indexing rests on the seat's layout: the portrait frame first, then a
                    // block whose first text is the name and whose second is the spec line.
                    const std::span<const Entity> parts = w.children_of(seat);
                    const bool has_portrait = w.has<ui::ImageNode>(parts[0]);
                    const std::span<const Entity> texts = w.children_of(parts[1]);
                    // A frame with an image, the name "Ana" and the line "Fire Mage" add
                    // "[portrait] Ana/Fire Mage;", so a column with seats ends in ";)".
                    column += (has_portrait ? "[portrait] " : "[empty] ") +
                              w.get<ui::Text>(texts[0])->value + "/" +
                              w.get<ui::Text>(texts[1])->value + ";";
                }
                out.push_back(column + ")");
            }
        }
        return out;
    }
    // Gives nullopt both when c.curtain() finds no curtain and when the curtain it finds has not
    // been stamped.
    [[nodiscard]] std::optional<float> teams_at() {
        return c.curtain() ? c.world().get<Curtain>(*c.curtain())->teams_at : std::nullopt;
    }

    std::shared_ptr<toolkit::test::TableIcons> loader =
        std::make_shared<toolkit::test::TableIcons>();
    CurtainApp c;
};

TEST_F(CurtainTeamsTest, ShowsBothSidesOwnFirstWithPortraitsAndSpecLines) {
    load_manifest();
    // Unit 2 is the local one and stands on team 0, so that side comes first although Bo of team 1
    // enters the roster earlier.
    c.start_session(2);
    c.hero(1, 1, CurtainApp::warrior, 0, "Bo");
    c.hero(2, 0, CurtainApp::mage, 1, "Ana");
    // Spec 5 names no warrior spec, so the line falls back to "Warrior", just as Di without a spec
    // reads "Mage".
    c.hero(3, 0, CurtainApp::warrior, 5, "Cy");
    c.hero(4, 1, CurtainApp::mage, std::nullopt, "Di");
    // A unit with an owner gets no seat, and neither does the entry below that has just a unit and
    // a team; both are missing from the expected columns.
    c.hero(5, 0, CurtainApp::mage, 0, "Wolf").owner = protocol::RosterOwner{2, 0, false};
    c.session().match.roster->units.push_back(protocol::RosterEntry{.unit = 6, .team = 1});
    c.go(AppState::Match);
    c.frame();
    EXPECT_EQ(row(), (std::vector<std::string>{
                         "column([portrait] Ana/Fire Mage;[empty] Cy/Warrior;)", "vs",
                         "column([empty] Bo/Arms Warrior;[portrait] Di/Mage;)"}));
    ASSERT_TRUE(teams_at().has_value());
    // A frame follows go(), so the stamp may lie slightly before now and the check needs some
    // slack.
    EXPECT_NEAR(*teams_at(), c.now(), 0.02f) << "stamped by the first build";
    // The own side stands on the left with its portraits toward the middle.
    World& w = c.world();
    for (auto [entity, teams] : w.query<Entity, const CurtainTeams&>()) {
        const Entity own = w.children_of(entity)[0];
        const Entity seat = w.children_of(own)[0];
        // The frame stays the first child, as row() needs, and the reversed direction alone moves
        // it to the right end of the left column.
        EXPECT_EQ(w.get<ui::Node>(seat)->flex_direction, ui::FlexDirection::RowReverse);
        const Entity frame = w.children_of(seat)[0];
        EXPECT_EQ(w.get<ui::ImageNode>(frame)->image, (render::Handle<render::Image>{42, 0}));
        const Entity name = w.children_of(w.children_of(seat)[1])[0];
        EXPECT_EQ(w.get<ui::TextColor>(name)->color, mage_color);
        const Entity empty = w.children_of(w.children_of(own)[1])[0];
        EXPECT_EQ(w.get<ui::BorderColor>(empty)->top, curtain_look::bronze);
        EXPECT_EQ(w.get<ui::BackgroundColor>(empty)->color, curtain_look::portrait_frame);
    }
    // An unchanged roster builds nothing again.
    const std::size_t entities = w.entity_count();
    c.frame();
    EXPECT_EQ(w.entity_count(), entities);
}

TEST_F(CurtainTeamsTest, OneSideAloneStampsNothingUntilTheOtherArrives) {
    load_manifest();
    c.start_session(std::nullopt);
    c.hero(7, 1, CurtainApp::mage, 1, "Zed");
    c.hero(8, 0, CurtainApp::warrior, 0, "Ann");
    // Zed was added first, so erasing the first entry leaves Ann alone on team 0.
    c.session().match.roster->units.erase(c.session().match.roster->units.begin());
    c.go(AppState::Match);
    c.frame();
    EXPECT_EQ(row(), (std::vector<std::string>{"column([empty] Ann/Arms Warrior;)"}));
    EXPECT_FALSE(teams_at().has_value());
    // This gap separates the two builds in time: a stamp made when Ann's column appeared would be
    // half a second old and fail the last check.
    c.run_for(0.5);
    c.hero(7, 1, CurtainApp::mage, 1, "Zed");
    c.frame();
    EXPECT_EQ(row(), (std::vector<std::string>{"column([empty] Ann/Arms Warrior;)", "vs",
                                               "column([portrait] Zed/Fire Mage;)"}))
        << "without a local unit team 0 is the own side";
    ASSERT_TRUE(teams_at().has_value());
    EXPECT_FLOAT_EQ(*teams_at(), c.now());
}

TEST_F(CurtainTeamsTest, StaysEmptyWithoutTheManifestOutsideAMatchOrUnderTwoCurtains) {
    c.start_session();
    c.hero(1, 0, CurtainApp::mage, 1, "Ana");
    c.hero(2, 1, CurtainApp::mage, 0, "Bo");
    c.go(AppState::Match);
    c.run_for(0.5);
    EXPECT_TRUE(row().empty()) << "the manifest has not loaded";
    EXPECT_FALSE(teams_at().has_value());

    // The manifest is loaded only after leaving the match, so here the town state is what keeps
    // the row empty.
    c.go(AppState::Town);
    load_manifest();
    c.frame();
    EXPECT_TRUE(row().empty()) << "the town shows no teams";

    c.world().spawn(Curtain{});
    c.go(AppState::Match);
    c.frame();
    EXPECT_TRUE(row().empty()) << "two curtains";
}

}  // namespace teams_test
}  // namespace
}  // namespace vornhall::play::warm_up
