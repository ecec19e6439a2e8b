/*
 * Checks how an icon path turns into an image handle. The first group drives the manifest loader
 * frame by frame on an in-memory asset source: a path is looked up in the manifest, its file is
 * requested from the asset server, and the answer stays `Waiting` until the image is ready or is
 * known to be missing. `start` has to run first, because it fills the source, builds the app and
 * copies the file list that the helpers read. The second group replaces that loader with a table,
 * so that class, aura and spell lookups can be checked without frames. A last test covers matching
 * a sharpened copy to its source.
 */
#include "client/toolkit/icon_cache.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/asset/tests/memory_source.hpp"
#include "engine/render/render_world.hpp"

#include "client/art/fixtures.hpp"
#include "client/art/pack.hpp"
#include "client/art/textures.hpp"
#include "client/base/states.hpp"
#include "client/play/frames/frames_plugin.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/wc3_plugin.hpp"

namespace vornhall::toolkit {
namespace {
namespace icon_cache_test {

using namespace ecs;
using asset::testing::MemorySource;

constexpr std::string_view icon_path = "war3.w3mod/ui/icons/frostbolt.dds";
constexpr std::string_view broken_path = "war3.w3mod/ui/icons/broken.dds";
constexpr std::string_view model_path = "war3.w3mod/units/box.mdx";

/// A pack with an icon, a texture whose file is damaged, a model and the panel art.
art::AssetPack icon_pack() {
    art::PackBuilder pack;
    const asset::Image icon = art::draw_texture({.kind = art::TextureKind::Icon});
    pack.add_texture(std::string(icon_path), icon);
    // Packed as a sound picture first, so the manifest lists it as a texture like the good icon.
    pack.add_texture(std::string(broken_path), icon);
    pack.add_texture(std::string(panel_art::border),
                     art::draw_texture({.kind = art::TextureKind::Icon, .seed = 2}));
    pack.add_texture(std::string(panel_art::background),
                     art::draw_texture({.kind = art::TextureKind::Swatch}));
    // This function returns a value, so a fatal gtest assertion cannot be used here; the failure
    // is recorded and the pack is still built.
    if (auto added = pack.add_model(std::string(model_path), art::minimal_model()); !added) {
        ADD_FAILURE() << added.error();
    }
    art::AssetPack made = std::move(pack).finish();
    // The manifest translates the listed path into the file's own path, which is the key into
    // `files`. Only the bytes are replaced, so looking the path up still succeeds and the failure
    // comes later, when the texture is loaded.
    made.files[made.manifest.files.at(std::string(broken_path)).path] = {'n', 'o', 'p', 'e'};
    return made;
}

/// An app whose assets come from memory, with the manifest loader, a render world and the
/// image cache's loader.
class IconCache : public ::testing::Test {
protected:
    /// Serves `pack`, adds the plugins (then `more`'s) and runs the first frame.
    void start(const art::AssetPack& pack, bool hold_manifest = false,
               const std::function<void(App&)>& more = {}) {
        // The bytes and the hold are in place before the first update, so the manifest load meets
        // them however early it starts.
        for (const auto& [path, bytes] : pack.files) {
            source->put(path, bytes);
        }
        if (hold_manifest) {
            source->hold(std::string(art::manifest_file_name));
        }
        app.add_plugins(MinimalPlugins{});
        asset::testing::add_assets_on(app, source);
        app.world().init_resource<render::RenderWorld>();
        app.add_plugins(wc3::Wc3Plugin{});
        // `more` runs after the shared plugins but before the first frame, so what it adds takes
        // part in that frame. An empty function is skipped because calling one throws.
        if (more) {
            more(app);
        }
        app.update();
        // Copied from the pack rather than from the loaded asset, so listed paths can be
        // translated even while the manifest is held back or after its handle is removed.
        files = pack.manifest.files;
    }
    [[nodiscard]] World& world() { return app.world(); }
    // A failed load counts as settled too; otherwise a wait on a damaged manifest would run until
    // it gave up.
    [[nodiscard]] bool manifest_settled() {
        const auto& handle = world().resource<wc3::ManifestHandle>().handle;
        return world().resource<asset::Assets<wc3::ManifestAsset>>().contains(handle.id()) ||
               world().resource<asset::AssetServer>().load_state(handle).is_failed();
    }
    /// Whether the asset server was ever asked for the file listed under `path`.
    [[nodiscard]] bool was_requested(std::string_view path) {
        // The server knows files by their path in the pack, not by the listed path, hence the
        // translation through `files`. `at` throws for a path the pack never listed.
        return world().resource<asset::AssetServer>()
            .get_handle<render::Image>(files.at(std::string(path)).path)
            .has_value();
    }
    /// Steps frames until the loader answers something other than `Waiting`.
    ImageAnswer settled(std::string_view path) {
        ImageAnswer answer;
        // Each round asks the loader directly, past any `Icons` cache. If the wait gives up, the
        // failure is recorded and the last answer, still `Waiting`, is returned to the caller.
        EXPECT_TRUE(asset::testing::update_until(app, [&] {
            answer = loader.load(path);
            return answer.state != ArtState::Waiting;
        }));
        return answer;
    }

    std::shared_ptr<MemorySource> source = std::make_shared<MemorySource>();
    App app;
    // Built from the world inside `app`, so it must stay declared after it: members are
    // initialised in order of declaration and destroyed in reverse.
    ManifestIconLoader loader{app.world()};
    std::map<std::string, wc3::ManifestFile> files;
};

TEST_F(IconCache, WaitsForTheManifestThenAsksOnceAndKeepsTheImage) {
    start(icon_pack(), true);
    // While the manifest is unread, nobody can tell whether the path is listed, so the answer has
    // to be `Waiting` and not `Missing`, and no file may be requested yet.
    for (int i = 0; i < 3; ++i) {
        app.update();
        EXPECT_EQ(loader.load(icon_path).state, ArtState::Waiting);
    }
    EXPECT_FALSE(was_requested(icon_path));

    source->open_gate();
    ASSERT_TRUE(asset::testing::update_until(app, [&] { return manifest_settled(); }));
    Icons icons;
    // The loader is a member of the fixture, so the shared pointer gets a deleter that does
    // nothing; the default one would delete an object that was not made with `new`.
    const IconSource cache{std::shared_ptr<IconLoader>(&loader, [](IconLoader*) {})};
    const ImageAnswer first = load_cached_image(icons, &cache, icon_path);
    // The first call after the manifest arrives sends the request but has no image to give. The
    // cache map stays empty, since a waiting answer must not be remembered as a result.
    EXPECT_EQ(first.state, ArtState::Waiting);
    EXPECT_TRUE(was_requested(icon_path));
    EXPECT_TRUE(icons.images.empty());

    ImageAnswer ready;
    ASSERT_TRUE(asset::testing::update_until(app, [&] {
        ready = load_cached_image(icons, &cache, icon_path);
        return ready.state != ArtState::Waiting;
    }));
    ASSERT_EQ(ready.state, ArtState::Ready);
    // `Ready` promises more than a finished file read: the handle must already resolve in the
    // render world.
    const render::Image* pixels = world().resource<render::RenderWorld>().images.get(ready.image);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width, art::texture_size(art::TextureKind::Icon)[0]);
    EXPECT_EQ(icons.images.at(std::string(icon_path)), ready.image);

    // Ready paths touch neither the manifest nor the asset server again.
    world().remove_resource<wc3::ManifestHandle>();
    // Two memories are checked here. `icons` serves the first call, while the second goes straight
    // to the loader, which must remember the image by itself.
    EXPECT_EQ(load_cached_image(icons, &cache, icon_path).image, ready.image);
    EXPECT_EQ(loader.load(icon_path).image, ready.image);
    app.update();
    // Counts the reads of the icon's file over the whole test: the repeated calls while waiting
    // and after it was ready add none to the first.
    EXPECT_EQ(source->reads(files.at(std::string(icon_path)).path), 1);
}

TEST_F(IconCache, PathsItCannotShowAreMissingForGood) {
    start(icon_pack());
    struct Case {
        std::string_view path;
        const char* why;
    };
    // The cases stop at different points: two paths are not found in the manifest, one is found
    // with the wrong kind, and one is a listed texture whose bytes cannot be read.
    const Case cases[] = {
        {"war3.w3mod/ui/icons/FrostBolt.dds", "differs from the manifest in letter case"},
        {"war3.w3mod/ui/icons/unknown.dds", "not in the manifest"},
        {model_path, "listed, but not as a texture"},
        {broken_path, "its texture fails to load"},
    };
    for (const Case& c : cases) {
        // `settled` steps frames until the answer is final; the direct call after it runs without
        // a frame between and must agree, so `Missing` does not fall back to `Waiting`.
        EXPECT_EQ(settled(c.path).state, ArtState::Missing) << c.why;
        EXPECT_EQ(loader.load(c.path).state, ArtState::Missing) << c.why;
    }
    // The failures before it must not spoil a sound path asked of the same loader.
    EXPECT_EQ(settled(icon_path).state, ArtState::Ready);
}

TEST_F(IconCache, AManifestThatFailedToLoadListsNothing) {
    start(art::broken_manifest_pack());
    // A manifest that will never arrive has to end the wait with `Missing`; answering `Waiting`
    // would keep callers asking for ever.
    EXPECT_EQ(settled(art::minimal_texture_path).state, ArtState::Missing);
}

TEST_F(IconCache, ARunWithoutARendererCannotShowImages) {
    start(icon_pack());
    // Removed only after `start`, so the manifest and the icon file are intact and the absent
    // render world is the one difference from the case that ends in `Ready`.
    world().remove_resource<render::RenderWorld>();
    EXPECT_EQ(settled(icon_path).state, ArtState::Missing);
}

TEST_F(IconCache, APanelDressesWithArtThroughTheLoader) {
    start(icon_pack(), false, [](App& made) {
        base::add_app_states(made);
        add_interface_decoration(made);
        made.add_plugins(play::FramesPlugin{});
        made.world().insert_resource(ui::UiSurface{});
    });
    const Entity panel = world().spawn(ui::Node{}, Backdrop{12.0f});
    // Dressing depends on art that loads over several frames, so the test waits for the `Dressed`
    // marker instead of counting frames.
    ASSERT_TRUE(asset::testing::update_until(app, [&] { return world().has<Dressed>(panel); }));
    app.update();
    const Children* parts = world().get<Children>(panel);
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->list.size(), 3u);
    // The border is the last of the three parts. Its slice tells the two looks apart: above zero
    // means it was cut from the border art.
    const BackdropBorder* border = world().get<BackdropBorder>(parts->list[2]);
    ASSERT_NE(border, nullptr);
    EXPECT_GT(border->slice, 0.0f) << "the panel got its plain look";
    const ui::ImageNode* image = world().get<ui::ImageNode>(parts->list[2]);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(world().resource<render::RenderWorld>().images.get(image->image), nullptr);
}

// --- Typed lookups ---

class IconLookups : public ::testing::Test {
protected:
    void SetUp() override {
        // Class 0 has a portrait only and class 1 has both pictures. Spell 13 has a look with no
        // icon set, which is a different case from spell 999, which has no look at all. Each path
        // gets its own handle number from 1 to 5, so a lookup that picks the wrong field shows up
        // as a wrong number.
        content::visuals::ClassVisuals portrait_only;
        portrait_only.portrait = "portraits/warrior.blp";
        visuals.classes[0] = portrait_only;
        content::visuals::ClassVisuals both;
        both.portrait = "portraits/mage.blp";
        both.icon = "icons/mage.blp";
        visuals.classes[1] = both;
        content::visuals::AuraVisuals chilled;
        chilled.icon = "icons/chilled.blp";
        visuals.auras[7] = chilled;
        content::visuals::SpellLook bolt;
        bolt.icon = "icons/frostbolt.blp";
        visuals.spells[12] = bolt;
        visuals.spells[13] = content::visuals::SpellLook{};
        loader->ready("portraits/warrior.blp", 1);
        loader->ready("portraits/mage.blp", 2);
        loader->ready("icons/mage.blp", 3);
        loader->ready("icons/chilled.blp", 4);
        loader->ready("icons/frostbolt.blp", 5);
    }
    [[nodiscard]] render::Handle<render::Image> made(std::uint32_t index) const {
        return render::Handle<render::Image>{index, 0};
    }

    content::visuals::Visuals visuals;
    Icons icons;
    std::shared_ptr<test::TableIcons> loader = std::make_shared<test::TableIcons>();
    IconSource source{loader};
};

TEST_F(IconLookups, AReadyClassPortraitIsRegisteredForSharpeningByTheLookupItself) {
    SharpImages sharp;
    EXPECT_EQ(class_portrait_image(icons, &source, visuals, 0, &sharp).image, made(1));
    EXPECT_TRUE(sharp.sources.contains(made(1)));
    EXPECT_EQ(class_portrait_image(icons, &source, visuals, 1, &sharp).image, made(2));
    EXPECT_EQ(sharp.sources.size(), 2u);
    // Class 0 is asked a second time, now that its portrait is known; the set must stay at two
    // sources.
    EXPECT_EQ(class_portrait_image(icons, &source, visuals, 0, &sharp).image, made(1));
    EXPECT_EQ(sharp.sources.size(), 2u) << "a portrait is registered once";
    // Class 9 has no visuals here. A missing portrait must not put an empty handle among the
    // sources to sharpen.
    EXPECT_EQ(class_portrait_image(icons, &source, visuals, 9, &sharp).state, ArtState::Missing);
    EXPECT_EQ(sharp.sources.size(), 2u);
}

TEST_F(IconLookups, EachLookupAnswersThroughTheCacheOrIsMissing) {
    EXPECT_EQ(class_icon_image(icons, &source, visuals, 0).state, ArtState::Missing)
        << "a portrait but no icon";
    // With no icon path to ask for, the lookup answers by itself and the loader is never called.
    EXPECT_EQ(loader->requests, 0);
    EXPECT_EQ(class_portrait_image(icons, &source, visuals, 0, nullptr).image, made(1));
    EXPECT_EQ(class_icon_image(icons, &source, visuals, 1).image, made(3));
    EXPECT_EQ(class_portrait_image(icons, &source, visuals, 1, nullptr).image, made(2));
    EXPECT_EQ(aura_icon_image(icons, &source, visuals, 7).image, made(4));
    EXPECT_EQ(spell_icon_image(icons, &source, visuals, 12).image, made(5));
    // Two portraits, one class icon, one aura icon and one spell icon make five paths, each cached
    // under its own key.
    EXPECT_EQ(icons.images.size(), 5u);

    EXPECT_EQ(class_icon_image(icons, &source, visuals, 9).state, ArtState::Missing);
    EXPECT_EQ(aura_icon_image(icons, &source, visuals, 8).state, ArtState::Missing);
    EXPECT_EQ(spell_icon_image(icons, &source, visuals, 13).state, ArtState::Missing);
    EXPECT_EQ(spell_icon_image(icons, &source, visuals, 999).state, ArtState::Missing);
    // The second lookup of a path comes from the cache.
    const int asked = loader->requests;
    EXPECT_EQ(spell_icon_image(icons, &source, visuals, 12).image, made(5));
    EXPECT_EQ(loader->requests, asked);
}

TEST(ShowsImage, TheSameImageOrItsSharpenedCopy) {
    const render::Handle<render::Image> wanted{4, 0};
    const render::Handle<render::Image> copy{9, 1};
    const render::Handle<render::Image> other{5, 0};
    SharpImages sharp;
    // The map runs from copy to source: 9 is a copy of the wanted 4, and 10 is a copy of 5.
    // Showing 10 therefore does not count as showing 4.
    sharp.copy_sources[copy] = wanted;
    sharp.copy_sources[render::Handle<render::Image>{10, 0}] = other;
    EXPECT_TRUE(shows_image(&sharp, wanted, wanted));
    EXPECT_TRUE(shows_image(&sharp, copy, wanted));
    EXPECT_FALSE(shows_image(&sharp, other, wanted));
    EXPECT_FALSE(shows_image(&sharp, render::Handle<render::Image>{10, 0}, wanted));
    EXPECT_FALSE(shows_image(&sharp, wanted, copy)) << "a source does not stand for its copy";
    // Without a record of copies only equal handles match, so the copy is no longer recognised.
    EXPECT_TRUE(shows_image(nullptr, wanted, wanted));
    EXPECT_FALSE(shows_image(nullptr, copy, wanted));
}

}  // namespace icon_cache_test
}  // namespace
}  // namespace vornhall::toolkit
