// The export window, clicked as a player would: its defaults, the clip and "Under 10 MB"
// rules, Cancel keeping the choices, and Save bringing up the progress panel.

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/play/replay/tests/export_fixture.hpp"

namespace vornhall::play::replay::test {
namespace {

// Drives the export window with clicks in an ExportApp and judges the result by the colour of the
// option texts, the stored ExportChoice and which entities exist. A test opens the window with
// open_window, presses things by name with click, and hands the looks it expects to expect_looks,
// which reads them through colour_of. State is written directly where it comes from outside the
// window, such as clip marks, playback time and the bar's interface switch. The unavailable look
// is not_selected at 0.35 alpha, so a comparison that dropped alpha would confuse the two.
constexpr ui::Color selected = ui::srgba(1.0f, 0.82f, 0.30f, 1.0f);
constexpr ui::Color not_selected = ui::srgba(0.62f, 0.60f, 0.56f, 1.0f);
constexpr ui::Color unavailable = ui::srgba(0.62f, 0.60f, 0.56f, 0.35f);

/// The colour of the option with this text.
ui::Color colour_of(ExportApp& app, std::string_view option) {
    // The ExportPick filter keeps headings and buttons out of the search, so a text elsewhere with
    // the same words cannot answer for an option.
    for (auto [text, colour] :
         app.world().query<const ui::Text&, const ui::TextColor&, ecs::With<ExportPick>>()) {
        if (text.value == option) {
            return colour.color;
        }
    }
    // ADD_FAILURE does not stop the test; a default colour is returned so that the remaining
    // options are still looked at.
    ADD_FAILURE() << "no option " << option;
    return ui::Color{};
}

void expect_looks(ExportApp& app, std::initializer_list<std::string_view> options,
                  ui::Color look) {
    for (const std::string_view option : options) {
        EXPECT_EQ(colour_of(app, option), look) << option;
    }
}

/// Opens the window from the bar and lets it draw its choices.
void open_window(ExportApp& app) {
    app.ui.click_button("Save Video");
    app.ui.step();
    app.ui.step();
    ASSERT_NE(app.ui.only<ExportWindow>(), ecs::Entity::null());
}

// Presses the middle of the node with this name, then steps once so that the caller can read the
// outcome straight away.
void click(ExportApp& app, std::string_view name) {
    app.ui.click_at(app.ui.centre(ecs::find_named(app.world(), name)));
    app.ui.step();
}

TEST(ExportWindow, OpensWithTheDefaultsAndTheBarsInterfaceChoice) {
    ExportApp app;
    open_window(app);
    expect_looks(app, {"MP4", "1080p", "60 fps", "Whole match", "Shown"}, selected);
    expect_looks(app, {"Under 10 MB", "1440p", "4K", "Vertical", "30 fps", "Hidden"},
                 not_selected);
    expect_looks(app, {"The clip"}, unavailable);
    for (const std::string_view label : {"Save Video", "File", "Size", "Frame rate", "Length",
                                         "HUD", "Cancel", "Save"}) {
        EXPECT_NE(ecs::find_named(app.world(), label), ecs::Entity::null()) << label;
    }

    // Closed with the interface hidden on the bar, it opens with "Hidden".
    app.ui.click_button("Save Video");
    app.ui.step();
    EXPECT_EQ(app.ui.only<ExportWindow>(), ecs::Entity::null());
    app.ui.watching().interface_shown = false;
    open_window(app);
    expect_looks(app, {"Hidden"}, selected);
    expect_looks(app, {"Shown"}, not_selected);
}

TEST(ExportWindow, TheClipBecomesAvailableOnceAMarkIsSet) {
    ExportApp app;
    open_window(app);
    click(app, "The clip");
    // With no mark set the press is refused and the whole match stays chosen.
    EXPECT_EQ(app.ui.choice().span, export_span::whole_match);
    // A start without an end is enough. The option turns from unavailable to not_selected: a mark
    // set while the window is open offers the clip but does not pick it.
    app.ui.choice().clip_start = 12.0;
    app.ui.step();
    expect_looks(app, {"The clip"}, not_selected);
    click(app, "The clip");
    EXPECT_EQ(app.ui.choice().span, export_span::clip);
    expect_looks(app, {"The clip"}, selected);
    expect_looks(app, {"Whole match"}, not_selected);
}

TEST(ExportWindow, UnderTenMegabytesRefusesTheSizesAndRatesItOverrides) {
    ExportApp app;
    open_window(app);
    // Both picks are made before the size limit so that it has stored values to override; the end
    // of the test looks for them again.
    click(app, "1440p");
    click(app, "30 fps");
    click(app, "Under 10 MB");
    EXPECT_TRUE(app.ui.choice().under_10_mb);
    expect_looks(app, {"1440p", "4K", "30 fps", "60 fps"}, unavailable);
    // "1440p" stays stored but nothing looks selected: the video is 1080p.
    expect_looks(app, {"1080p", "Vertical"}, not_selected);
    // The whole choice is compared, so a refused press may not alter another field either. 1440p
    // is refused although it is the stored size.
    const ExportChoice before = app.ui.choice();
    for (const std::string_view refused : {"4K", "60 fps", "1440p"}) {
        click(app, refused);
        EXPECT_EQ(app.ui.choice(), before) << refused;
    }
    click(app, "Vertical");
    EXPECT_EQ(app.ui.choice().size, vertical_size);
    expect_looks(app, {"Vertical"}, selected);
    click(app, "MP4");
    // Back on MP4 the overridden options are offered again: 1440p has lost its place to Vertical,
    // while 30 fps was kept all along and shows as selected.
    expect_looks(app, {"1440p", "4K"}, not_selected);
    expect_looks(app, {"30 fps"}, selected);
}

TEST(ExportWindow, CancelKeepsEveryChoiceForTheNextOpening) {
    ExportApp app;
    // An end mark alone also makes the clip available, so it can be picked below.
    app.ui.choice().clip_end = 40.0;
    open_window(app);
    click(app, "4K");
    click(app, "30 fps");
    click(app, "The clip");
    click(app, "Hidden");
    const ExportChoice chosen = app.ui.choice();
    click(app, "Cancel");
    app.ui.step();
    EXPECT_EQ(app.ui.only<ExportWindow>(), ecs::Entity::null());
    // The copy in chosen was taken while the window was open, so open is the one field Cancel may
    // change.
    ExportChoice expected = chosen;
    expected.open = false;
    EXPECT_EQ(app.ui.choice(), expected);

    // Opening with the interface hidden on the bar gives Hidden, so the bar is set to agree with
    // the choice looked for.
    app.ui.watching().interface_shown = false;
    open_window(app);
    expect_looks(app, {"4K", "30 fps", "The clip", "Hidden", "MP4"}, selected);
}

TEST(ExportWindow, SaveShowsTheProgressPanelInTheNextFrame) {
    ExportApp app;
    open_window(app);
    click(app, "Save");
    EXPECT_EQ(app.ui.only<ExportWindow>(), ecs::Entity::null());
    ASSERT_NE(app.exporting(), nullptr);
    std::vector<std::string> texts;
    for (const ui::Text& text : app.world().query<const ui::Text&>()) {
        texts.push_back(text.value);
    }
    for (const std::string& wanted :
         {std::string("Saving Video"), std::string("Stop"),
          std::string("It goes in your Videos folder, under Vornhall."),
          std::string("MP4 \u00b7 64\u00d736 \u00b7 60 fps \u00b7 1:00")}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << wanted;
    }
    for (const ui::Text& text : app.world().query<const ui::Text&, ecs::With<Progress>>()) {
        EXPECT_TRUE(text.value == "Starting\u2026" ||
                    text.value.starts_with("0% \u00b7 0:00 of 1:00"))
            << text.value;
    }
    for (const ui::Node& fill : app.world().query<const ui::Node&, ecs::With<ProgressFill>>()) {
        EXPECT_EQ(fill.width, ui::percent(0));
    }
}

TEST(ExportWindow, TheBarsClipMarksAreTheSpanTheVideoIsSavedFrom) {
    ExportApp app(95.0);
    // The bar's mark buttons take the playback time at the press, so the clip runs from 44 s to 80
    // s.
    app.ui.watching().playback.time = 44.0;
    app.ui.click_button("Clip Start");
    app.ui.watching().playback.time = 80.0;
    app.ui.click_button("Clip End");
    open_window(app);
    // Marks set from the bar before opening leave the clip already picked, with no press on it in
    // the window.
    expect_looks(app, {"The clip"}, selected);
    click(app, "Save");
    const Exporting* exporting = app.exporting();
    ASSERT_NE(exporting, nullptr);
    // 80 - 44 = 36 seconds at the default 60 fps, which is 2160 frames.
    EXPECT_EQ(exporting->total, 36u * 60u);
    EXPECT_EQ(app.ui.watching().jump_to, std::optional<double>(44.0));
    bool is_named_from_the_start = false;
    for (const ui::Text& text : app.world().query<const ui::Text&>()) {
        is_named_from_the_start = is_named_from_the_start || text.value.ends_with(" at 0m44s.mp4");
    }
    EXPECT_TRUE(is_named_from_the_start) << "the progress panel's file name";
}

TEST(ExportWindow, FitsOnScreenBelowTheBarFromTheDefaultWindowDown) {
    // NOTE: the client opens at 1280 × 720; the smaller sizes are windows a player shrank.
    // Below about 420 px of height the bar and the window's rows at their own heights need
    // more room than the screen has.
    const glm::vec2 sizes[] = {{1280.0f, 720.0f}, {1024.0f, 600.0f}, {800.0f, 600.0f},
                               {960.0f, 540.0f}, {800.0f, 450.0f}, {960.0f, 432.0f}};
    for (const glm::vec2 size : sizes) {
        ExportApp app;
        app.world().insert_resource(ui::UiSurface{size, 1.0f});
        for (int i = 0; i < 3; ++i) {
            app.ui.step();
        }
        open_window(app);
        app.ui.step();
        const ui::Rect panel = app.ui.rect(ecs::find_named(app.world(), "export panel"));
        const ui::Rect bar = app.ui.rect(ecs::find_named(app.world(), "replay panel"));
        const std::string at = fmt::format("{}x{}", size.x, size.y);
        if (size.y >= 720.0f) {
            EXPECT_FLOAT_EQ(panel.min.y, 150.0f) << at << ": with room the window stays put";
        }
        EXPECT_GE(panel.min.x, 0.0f) << at;
        EXPECT_LE(panel.max.x, size.x) << at;
        // NOTE: the frames stand out past their nodes: the bar's by 8 px, the window's by 11.
        EXPECT_GE(panel.min.y, bar.max.y + 19.0f) << at << ": the window starts below the bar";
        // Below the panel its own 11 px frame needs room: at 800 × 450 the panel has to end by
        // 439.
        EXPECT_LE(panel.max.y + 11.0f, size.y)
            << at << ": the window ends above the screen's bottom";
        // The buttons are checked apart from the panel, since a panel that fits could still have
        // rows running past its edge.
        for (const std::string_view button : {"Cancel", "Save"}) {
            EXPECT_LE(app.ui.rect(ecs::find_named(app.world(), button)).max.y, size.y)
                << at << " " << button;
        }
    }
}

}  // namespace
}  // namespace vornhall::play::replay::test
