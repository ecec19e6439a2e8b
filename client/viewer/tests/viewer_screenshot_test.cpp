// The viewer drawn for real under a display, as a new user starts it with "--viewer": with an
// empty asset folder only the stage shows (compared with a reference picture); with the
// placeholder pack the roster's figures stand in their grid under the overlay, and a spell
// page shows its showcase.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/asset/source.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/shell/app.hpp"
#include "client/viewer/viewer_plugin.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::viewer {
namespace {

/// The pixel at (x, y) of an RGBA8 picture.
glm::u8vec4 pixel_at(const render::Image& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &(*image.data)[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

/// Pixels of a rectangle that differ from `background` by more than 40 in some channel.
int pixels_off(const render::Image& image, glm::u8vec4 background, std::uint32_t x0,
               std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    int off = 0;
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            const glm::u8vec4 p = pixel_at(image, x, y);
            off += std::abs(int{p.r} - int{background.r}) > 40 ||
                   std::abs(int{p.g} - int{background.g}) > 40 ||
                   std::abs(int{p.b} - int{background.b}) > 40;
        }
    }
    return off;
}

/// A viewer started from the command line in a private home, reading `assets`.
class ViewerScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        setenv("HOME", home.path().c_str(), 1);
    }

    void start(const std::filesystem::path& assets) {
        asset::AssetSources sources;
        sources.set_default(std::make_shared<asset::FileAssetReader>(assets));
        app.insert_resource(std::move(sources));
        client::build_app(app, std::vector<std::string>{"vornhall", "--viewer"});
    }

    /// Runs frames until `ready` holds (at most 20 s), then a few more, and reads back what
    /// the window shows.
    template <class Ready>
    std::optional<render::Image> picture(Ready ready) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ready() && std::chrono::steady_clock::now() < give_up) {
            app.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(ready()) << "still not ready after 20 s";
        for (int i = 0; i < 5; ++i) {
            app.update();
        }
        app.world().write_message(render::RequestReadback{render::WindowTarget{}, 7});
        for (int frame = 0; frame < 50; ++frame) {
            app.update();
            auto [older, newer] =
                app.world().resource<ecs::Messages<render::ReadbackFinished>>().since(0);
            for (auto span : {older, newer}) {
                for (const render::ReadbackFinished& finished : span) {
                    if (finished.tag == 7) {
                        return finished.image;
                    }
                }
            }
        }
        ADD_FAILURE() << "no read-back";
        return std::nullopt;
    }

    /// Roster heroes whose model has been instanced.
    std::size_t loaded_heroes() {
        return app.world().query<const Displayed&, const wc3::ModelInstance&>().count();
    }

    ::vornhall::test::ScopedEnvironment environment{"LOCALAPPDATA", "XDG_CACHE_HOME", "APPDATA",
                                                    "XDG_CONFIG_HOME", "HOME"};
    ::vornhall::test::TempDir home;
    ::vornhall::test::TempDir assets;
    ecs::App app;
};

TEST_F(ViewerScreenshot, WithAnEmptyAssetFolderTheStageStandsAlone) {
    start(assets.path());
    int frames = 0;
    const std::optional<render::Image> shot = picture([&] { return ++frames > 30; });
    ASSERT_TRUE(shot.has_value());
    ASSERT_TRUE(render::write_png("viewer_stage_empty.png", *shot).has_value());
    EXPECT_EQ(loaded_heroes(), 0u);
    // The top corner far from the overlay shows the dark background; the ground fills the
    // bottom middle in its brown.
    const glm::u8vec4 sky = pixel_at(*shot, shot->width - 8, 8);
    EXPECT_LT(sky.r, 40);
    EXPECT_LT(sky.b, 50);
    const glm::u8vec4 ground = pixel_at(*shot, shot->width / 2, shot->height - 20);
    EXPECT_GT(ground.r, ground.b + 20) << "the brown ground";
    EXPECT_TRUE(::vornhall::test::matches_reference(
        *shot, "client/viewer/tests/data/viewer_stage_empty.png", 12));
}

TEST_F(ViewerScreenshot, ThePlaceholderPackShowsTheRosterAndASpellPage) {
    const auto pack = art::build_development_pack();
    ASSERT_TRUE(pack.has_value());
    ASSERT_TRUE(art::write_pack(*pack, assets.path()).has_value());
    start(assets.path());
    const std::optional<render::Image> heroes = picture([&] { return loaded_heroes() == 10; });
    ASSERT_TRUE(heroes.has_value());
    ASSERT_TRUE(render::write_png("viewer_heroes.png", *heroes).has_value());
    // The overlay's lines of text in the top-left corner, a line for each loaded hero.
    const glm::u8vec4 background = pixel_at(*heroes, heroes->width - 8, 8);
    EXPECT_GT(pixels_off(*heroes, background, 12, 12, 500, 80), 200) << "the overlay's text";
    // The figures stand out of the ground around the middle of the picture.
    const glm::u8vec4 ground = pixel_at(*heroes, heroes->width / 2, heroes->height - 20);
    EXPECT_GT(pixels_off(*heroes, ground, heroes->width / 4, heroes->height / 3,
                         heroes->width * 3 / 4, heroes->height * 3 / 4),
              2000)
        << "the roster's figures";

    // NOTE: the key goes through the input layer as the window would deliver it.
    input::KeyboardInput key;
    key.key_code = input::KeyCode::Digit5;
    app.world().resource<input::PendingInput>().events.emplace_back(key);
    app.update();
    key.state = input::ButtonState::Released;
    app.world().resource<input::PendingInput>().events.emplace_back(key);
    EXPECT_EQ(app.world().resource<Page>(), Page::spell(4));
    const std::optional<render::Image> spell = picture([&] {
        return app.world().query<const Showcase&, const wc3::ModelInstance&>().count() == 4;
    });
    ASSERT_TRUE(spell.has_value());
    ASSERT_TRUE(render::write_png("viewer_storm_bolt.png", *spell).has_value());
    EXPECT_EQ(loaded_heroes(), 0u);
}

}  // namespace
}  // namespace vornhall::viewer
