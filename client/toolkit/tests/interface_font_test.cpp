/*
 * Runs the system that replaces the default UI font with the one the manifest lists, and checks
 * both outcomes: listed and not listed. Each test puts its files into the in-memory source before
 * stepping frames, then compares the address of the default font's bytes over time. A label
 * spawned in the set-up shows whether text already laid out follows the change.
 */
#include "client/toolkit/interface_font.hpp"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/tests/memory_source.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/wc3/format/manifest_file.hpp"
#include "client/wc3/wc3_plugin.hpp"

namespace vornhall::toolkit {
namespace {
namespace interface_font_test {

using namespace vornhall::ecs;
using asset::testing::MemorySource;

std::vector<std::uint8_t> file_bytes(const char* path) {
    // A file that cannot be opened gives an empty vector, which the caller has to check for.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A client with assets from memory, the manifest loader, the UI and the font system.
class InterfaceFont : public ::testing::Test {
protected:
    void SetUp() override {
        source = std::make_shared<MemorySource>();
        app.add_plugins(MinimalPlugins{}, input::InputPlugin{});
        asset::testing::add_assets_on(app, source);
        app.world().init_resource<render::RenderWorld>();
        app.add_plugins(wc3::Wc3Plugin{}, ui::UiPlugin{})
            .add_systems(Update, install_interface_font);
        app.world().insert_resource(ui::UiSurface{glm::vec2(400.0f, 300.0f), 1.0f});
        label = app.world().spawn(ui::Text{"Vornhall"});
    }

    void put_manifest(bool with_font) {
        wc3::ManifestAsset manifest;
        manifest.name = "fixture";
        if (with_font) {
            // The key is the path the font system looks for; the value names the file in the
            // source, so it must match the name the test stores the font bytes under.
            manifest.files[std::string(interface_font_path)] = {"fonts/interface.ttf",
                                                                wc3::FileKind{}, 0};
        }
        source->put("manifest.bin", wc3::write_manifest_file(manifest));
    }

    const void* default_font_bytes() {
        // Returns the address of the bytes, not their content: a changed address means that
        // another font was installed. Null means there is no default font.
        const auto* font =
            app.world().resource<asset::Assets<asset::FontBytes>>().get(ui::default_font_id);
        return font != nullptr ? font->bytes.get() : nullptr;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            app.world().increment_change_tick();
            app.update();
        }
    }

    App app;
    std::shared_ptr<MemorySource> source;
    Entity label;
};

TEST_F(InterfaceFont, TheListedFontBecomesTheDefaultOnceAndTextIsLaidOutAgain) {
    const std::vector<std::uint8_t> serif =
        file_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    ASSERT_FALSE(serif.empty());
    source->put("fonts/interface.ttf", serif);
    put_manifest(true);
    // One frame lays the label out with the built-in font. The address and a copy of the layout
    // are taken now, because they are the state that the later checks compare against.
    frames(1);
    const void* builtin = default_font_bytes();
    const ui::TextLayoutInfo before = *app.world().get<ui::TextLayoutInfo>(label);

    ASSERT_TRUE(asset::testing::update_until(app, [&] { return default_font_bytes() != builtin; }));
    const auto* installed =
        app.world().resource<asset::Assets<asset::FontBytes>>().get(ui::default_font_id);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(*installed->bytes, serif);
    // The new font has to pass through text layout before the label's component can differ, so
    // more frames run first.
    frames(2);
    // The text already on screen was shaped again with the new face.
    EXPECT_NE(*app.world().get<ui::TextLayoutInfo>(label), before);

    // Done: a later change of the default font is left alone.
    const void* now = default_font_bytes();
    frames(5);
    EXPECT_EQ(default_font_bytes(), now);
}

TEST_F(InterfaceFont, WithoutTheFontInTheManifestTheBuiltInFontStaysQuietly) {
    put_manifest(false);
    // Capturing starts before the first frame, so a message logged while the manifest loads would
    // be caught as well.
    LogCapture log;
    frames(1);
    const void* builtin = default_font_bytes();
    // Twenty frames give the manifest time to load and the system time to act on it before the
    // font is compared.
    frames(20);
    EXPECT_EQ(default_font_bytes(), builtin);
    EXPECT_EQ(log.text(), "");
}

}  // namespace interface_font_test
}  // namespace
}  // namespace vornhall::toolkit
