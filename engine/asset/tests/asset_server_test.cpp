/*
 * Runs a whole `App` with the asset plugin over an in-memory source and checks what loads,
 * failures, events and dependencies look like from the main thread. A fixture test puts files into
 * `source`, asks `server()` for handles and then steps frames with `update_until`, because a
 * load's outcome shows only in later frames. Two systems in `Update` copy asset events and load
 * failures into log resources, so a test can compare the whole sequence afterwards. Gated reads
 * hold a load half done, which makes the states in between observable. The last two tests build
 * their own `App` to check which default source the plugin ends up with.
 */
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/asset/tests/memory_source.hpp"

namespace vornhall::asset {
namespace {
namespace asset_server_test {

using namespace vornhall::ecs;
using testing::MemorySource;
using testing::update_until;

// Encodes an image whose bytes are all 200, four per pixel: 4 by 2 gives 32 bytes before encoding.
// The width is widened to `std::size_t` first so that the product is not computed in 32 bits.
std::vector<std::uint8_t> png_bytes(std::uint32_t width, std::uint32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.data = std::vector<std::uint8_t>(std::size_t{width} * height * 4, 200);
    return encode_png(image);
}

ImageLoaderSettings linear_settings() {
    ImageLoaderSettings settings;
    settings.is_srgb = false;
    return settings;
}

/// Every image event seen by `Update`, in order.
struct ImageEventLog {
    // Never cleared, so a comparison covers everything since the app's first frame.
    std::vector<AssetEvent<Image>> events;
};
// Logs only what has reached `Update`, so tests step a further frame or two after a change before
// they compare the log.
void record_image_events(MessageReader<AssetEvent<Image>> events, ResMut<ImageEventLog> log) {
    for (const AssetEvent<Image>& event : events.read()) {
        log->events.push_back(event);
    }
}
/// Every load failure seen by `Update`.
struct FailureLog {
    std::vector<AssetLoadFailed> failures;
};
void record_failures(MessageReader<AssetLoadFailed> failures, ResMut<FailureLog> log) {
    for (const AssetLoadFailed& failure : failures.read()) {
        log->failures.push_back(failure);
    }
}

class AssetServerTest : public ::testing::Test {
protected:
    // `add_assets_on` inserts the sources before it adds the plugin, which is what makes `source`
    // the default. The fixture keeps its own shared pointer, so a test can still add files or hold
    // reads once the app is using the source. Both logs must exist before the first frame, since
    // the recording systems take them as resources.
    void SetUp() override {
        source = std::make_shared<MemorySource>();
        app.add_plugins(MinimalPlugins{});
        testing::add_assets_on(app, source);
        app.init_resource<ImageEventLog>().init_resource<FailureLog>().add_systems(
            Update, record_image_events, record_failures);
    }
    AssetServer& server() { return app.world().resource<AssetServer>(); }
    template <class T>
    Assets<T>& assets() {
        return app.world().resource<Assets<T>>();
    }

    // Declared before `source` and so destroyed after it; the shared pointer handed to the app
    // keeps the `MemorySource` alive for reads still running by then.
    App app;
    std::shared_ptr<MemorySource> source;
};

TEST_F(AssetServerTest, LoadsByPathOnTheIoPool) {
    source->put("icons/fire.png", png_bytes(4, 2));
    Handle<Image> icon = server().load<Image>("icons/fire.png");
    EXPECT_TRUE(icon.is_strong());
    // No frame has run since the load, so the state is still Loading and the store is empty,
    // however quickly the pool read the file.
    EXPECT_EQ(server().load_state(icon).kind, LoadState::Kind::Loading);
    EXPECT_EQ(assets<Image>().get(icon), nullptr);

    ASSERT_TRUE(update_until(app, [&] { return server().is_loaded(icon); }));
    const Image* image = assets<Image>().get(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_TRUE(server().is_loaded_with_dependencies(icon));
    EXPECT_EQ(server().path_of(icon.untyped().id()), "icons/fire.png");
    EXPECT_EQ(icon.path(), "icons/fire.png");

    // The source records one thread id per read. This thread is the one that runs `app.update()`,
    // so finding its id here would mean that a frame did the reading itself.
    for (std::thread::id reader : source->reading_threads()) {
        EXPECT_NE(reader, std::this_thread::get_id());
    }
}

TEST_F(AssetServerTest, SamePathGivesTheSameHandleWhileItLives) {
    source->put("a.png", png_bytes(1, 1));
    Handle<Image> first = server().load<Image>("a.png");
    // The path is normalised before the lookup, so "./a.png" finds the load already under way
    // instead of starting a second one.
    Handle<Image> again = server().load<Image>("./a.png");
    EXPECT_EQ(first, again);
    EXPECT_EQ(server().get_handle<Image>("a.png"), first);
    // The same file as another type is another asset.
    Handle<RawBytes> bytes = server().load<RawBytes>("a.png");
    EXPECT_NE(bytes.untyped(), first.untyped());

    ASSERT_TRUE(
        update_until(app, [&] { return server().is_loaded(first) && server().is_loaded(bytes); }));
    // The asset is already loaded, so this gives back the living handle without a read. The count
    // of 2 is one read for the `Image` and one for the `RawBytes`.
    EXPECT_EQ(server().load<Image>("a.png"), first);
    EXPECT_EQ(source->reads("a.png"), 2);

    // Once every strong handle is gone the asset leaves its store; a new load reads again.
    const AssetId<Image> old = first.id();
    // Both copies have to go, as either one alone would keep the image. `bytes` may stay: it
    // belongs to another asset and does not hold this one.
    first = {};
    again = {};
    // The drop is noticed by a frame, not by the handle's destructor, so the store can be checked
    // only after this update.
    app.update();
    EXPECT_FALSE(assets<Image>().contains(old));
    EXPECT_FALSE(server().get_handle<Image>("a.png"));
    Handle<Image> reloaded = server().load<Image>("a.png");
    EXPECT_NE(reloaded.id(), old);
    ASSERT_TRUE(update_until(app, [&] { return server().is_loaded(reloaded); }));
    // The two earlier reads plus the one for the new load.
    EXPECT_EQ(source->reads("a.png"), 3);
}

TEST_F(AssetServerTest, FailuresKeepTheirErrorText) {
    source->put("broken.png", {1, 2, 3});
    source->put("notes.txt", {'h', 'i'});
    struct Case {
        std::string path;
        std::string error_part;
    };
    // Each case fails at a different step: the file is absent, its content does not decode, no
    // loader of the wanted type takes the extension, or the source name is not registered.
    // "notes.txt" does exist in the source, so its error is about the loader and not about the
    // path.
    const Case cases[] = {
        {"missing.png", "path not found: missing.png"},
        {"broken.png", ""},  // libpng's own text
        {"notes.txt", "no Image loader for the extension of notes.txt"},
        {"nowhere://a.png", "no asset source named nowhere"},
    };
    std::vector<Handle<Image>> handles;
    for (const Case& c : cases) {
        handles.push_back(server().load<Image>(c.path));
    }
    // Created after the load calls but before any frame, so the messages counted below have to be
    // logged while the frames run.
    LogCapture log;
    ASSERT_TRUE(update_until(app, [&] {
        return std::all_of(handles.begin(), handles.end(), [&](const Handle<Image>& h) {
            return server().load_state(h).is_failed();
        });
    }));
    // One more frame lets `record_failures` pick up a failure that was reported after it had run
    // in the last stepped frame.
    app.update();
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const LoadState state = server().load_state(handles[i]);
        ASSERT_NE(state.error(), nullptr);
        EXPECT_FALSE(state.error()->empty()) << cases[i].path;
        EXPECT_NE(state.error()->find(cases[i].error_part), std::string::npos) << *state.error();
        EXPECT_EQ(assets<Image>().get(handles[i]), nullptr);
        // The count must be exactly 1: a failure is logged once, not again on each frame in which
        // the handle stays failed.
        EXPECT_EQ(log.count("couldn't load " + cases[i].path + ": " + *state.error()), 1);
    }
    const auto& failures = app.world().resource<FailureLog>().failures;
    ASSERT_EQ(failures.size(), handles.size());
    // Searched by path because two IO threads serve the loads, so failures need not arrive in the
    // order of the requests.
    auto missing = std::find_if(failures.begin(), failures.end(),
                                [](const AssetLoadFailed& f) { return f.path == "missing.png"; });
    ASSERT_NE(missing, failures.end());
    EXPECT_EQ(missing->error, "path not found: missing.png");
    EXPECT_EQ(missing->id, handles[0].untyped().id());
    // Nothing retries a failed load.
    EXPECT_EQ(server().load<Image>("missing.png"), handles[0]);
    app.update();
    EXPECT_EQ(source->reads("missing.png"), 1);
}

// An exception that leaves a loader is turned into the error text of that one load, with the
// loader's name in front. The image requested next to it must still load, which shows that the
// pool keeps working.
TEST_F(AssetServerTest, AThrowingLoaderFailsItsLoadOnly) {
    struct Curve {};
    init_asset<Curve>(app);
    register_loader<Curve>(
        app, "CurveLoader", {"curve"},
        [](Reader&, const NoSettings&, LoadContext&) -> std::expected<Curve, std::string> {
            throw std::runtime_error("boom");
        });
    source->put("a.curve", {1});
    source->put("b.png", png_bytes(1, 1));
    Handle<Curve> curve = server().load<Curve>("a.curve");
    Handle<Image> image = server().load<Image>("b.png");
    ASSERT_TRUE(update_until(
        app, [&] { return server().load_state(curve).is_failed() && server().is_loaded(image); }));
    EXPECT_EQ(*server().load_state(curve).error(), "the loader CurveLoader failed: boom");
}

TEST_F(AssetServerTest, LongestExtensionWinsAndTheTypeDecidesBetweenLoaders) {
    struct Manifest {
        std::string from;
    };
    struct Model {
        std::string from;
    };
    init_asset<Manifest>(app);
    init_asset<Model>(app);
    // Ignores the reader and returns a width of 77 as a marker, so a loaded image reveals which
    // loader made it.
    register_loader<Image>(
        app, "MipLoader", {"mip.png"},
        [](Reader&, const NoSettings&, LoadContext&) -> std::expected<Image, std::string> {
            Image image;
            image.width = 77;
            return image;
        });
    register_loader<Manifest>(
        app, "ManifestLoader", {"bin"},
        [](Reader&, const NoSettings&, LoadContext&) -> std::expected<Manifest, std::string> {
            return Manifest{"manifest"};
        });
    register_loader<Model>(
        app, "ModelLoader", {"bin"},
        [](Reader&, const NoSettings&, LoadContext&) -> std::expected<Model, std::string> {
            return Model{"model"};
        });

    // "hero.mip.png" matches both "mip.png" and "png", and the longer one wins; "hero.png" matches
    // only "png".
    EXPECT_EQ(server().loader_name_for<Image>("t/hero.mip.png"), "MipLoader");
    EXPECT_EQ(server().loader_name_for<Image>("t/hero.png"), "ImageLoader");
    // Extensions are compared with their case, so "PNG" does not match "png" and no loader is
    // named.
    EXPECT_EQ(server().loader_name_for<Image>("t/HERO.PNG"), "");
    // Two loaders claim "bin", so the extension cannot decide; the asset type asked for does,
    // whatever the file is called.
    EXPECT_EQ(server().loader_name_for<Manifest>("manifest.bin"), "ManifestLoader");
    EXPECT_EQ(server().loader_name_for<Model>("hero.bin"), "ModelLoader");
    // The type comes before the extension length: the longer "mip.png" belongs to an `Image`
    // loader and is no candidate for `RawBytes`.
    EXPECT_EQ(server().loader_name_for<RawBytes>("hero.mip.png"), "RawBytesLoader");
    EXPECT_EQ(server().loader_name_for<FontBytes>("font.ttf"), "FontLoader");
    EXPECT_EQ(server().loader_name_for<FontBytes>("font.woff"), "");

    source->put("hero.mip.png", png_bytes(2, 2));
    source->put("hero.bin", {0});
    Handle<Image> texture = server().load<Image>("hero.mip.png");
    Handle<Manifest> manifest = server().load<Manifest>("hero.bin");
    Handle<Model> model = server().load<Model>("hero.bin");
    ASSERT_TRUE(update_until(app, [&] {
        return server().is_loaded(texture) && server().is_loaded(manifest) &&
               server().is_loaded(model);
    }));
    // The stored file is 2 by 2, so a width of 77 can come only from `MipLoader`.
    EXPECT_EQ(assets<Image>().get(texture)->width, 77u);
    EXPECT_EQ(assets<Manifest>().get(manifest)->from, "manifest");
    EXPECT_EQ(assets<Model>().get(model)->from, "model");
}

TEST_F(AssetServerTest, SettingsReachTheLoaderAndMustBeItsOwn) {
    source->put("a.png", png_bytes(1, 1));
    source->put("b.png", png_bytes(1, 1));
    Handle<Image> linear = server().load_with_settings<Image>("a.png", linear_settings());
    // This compiles with any settings type, so a mismatch is found only at run time and ends as a
    // failed load with its own error text.
    Handle<Image> wrong = server().load_with_settings<Image>("b.png", NoSettings{});
    ASSERT_TRUE(update_until(
        app, [&] { return server().is_loaded(linear) && server().load_state(wrong).is_failed(); }));
    EXPECT_EQ(assets<Image>().get(linear)->format, PixelFormat::Rgba8Unorm);
    EXPECT_EQ(*server().load_state(wrong).error(),
              "the settings given for b.png are not those of ImageLoader");
}

TEST_F(AssetServerTest, EventsComeInOrder) {
    source->put("a.png", png_bytes(1, 1));
    Handle<Image> handle = server().load<Image>("a.png");
    ASSERT_TRUE(update_until(app, [&] { return server().is_loaded(handle); }));
    // Lets the log receive the load's events before the asset is changed.
    app.update();
    // Taking mutable access through `get_mut` is what reports Modified; the store is not told of
    // the write to `width` itself.
    assets<Image>().get_mut(handle)->width = 9;
    app.update();
    app.update();
    // Copied out first, because the handle is emptied on the next line and the expected events
    // still need the id.
    const AssetId<Image> id = handle.id();
    handle = {};
    app.update();
    app.update();

    using K = AssetEventKind;
    // Dropping the last strong handle gives two events, Unused and then Removed, both with the id
    // the asset had while it lived.
    const std::vector<AssetEvent<Image>> expected{{K::Added, id},
                                                  {K::LoadedWithDependencies, id},
                                                  {K::Modified, id},
                                                  {K::Unused, id},
                                                  {K::Removed, id}};
    EXPECT_EQ(app.world().resource<ImageEventLog>().events, expected);
}

TEST_F(AssetServerTest, DependenciesCountTowardsLoadedWithDependencies) {
    struct Material {
        Handle<Image> texture;
    };
    init_asset<Material>(app);
    register_loader<Material>(
        app, "MaterialLoader", {"mat"},
        [](Reader& reader, const NoSettings&,
           LoadContext& context) -> std::expected<Material, std::string> {
            std::vector<std::uint8_t> bytes;
            if (auto read = reader.read_to_end(bytes); !read) {
                return std::unexpected(read.error());
            }
            // The file's whole text is the path of the texture: "stone.mat" holds "stone.png".
            // Loading it through `context` is what ties the image to the material as a dependency.
            return Material{context.load<Image>(std::string(bytes.begin(), bytes.end()))};
        });
    source->put_text("stone.mat", "stone.png");
    source->put("stone.png", png_bytes(2, 2));
    // Must come before the load, or the pool could read the texture before the hold is in place.
    source->hold("stone.png");

    Handle<Material> material = server().load<Material>("stone.mat");
    // The material counts as loaded once its own loader has returned, although its texture is
    // still held at the gate.
    ASSERT_TRUE(update_until(app, [&] { return server().is_loaded(material); }));
    const Handle<Image> texture = assets<Material>().get(material)->texture;
    EXPECT_FALSE(server().is_loaded_with_dependencies(material));
    EXPECT_EQ(server().load_state(texture).kind, LoadState::Kind::Loading);

    source->open_gate();
    ASSERT_TRUE(update_until(app, [&] { return server().is_loaded_with_dependencies(material); }));
    EXPECT_TRUE(server().is_loaded_with_dependencies(texture));
    // A held read gives up after five seconds and then delivers the file anyway, so the checks
    // above could pass without the gate; this rules that out.
    EXPECT_FALSE(source->timed_out());
}

TEST_F(AssetServerTest, ASlowReaderNeverStallsTheFrame) {
    source->put("slow.png", png_bytes(1, 1));
    source->hold("slow.png");
    Handle<Image> slow = server().load<Image>("slow.png");
    // NOTE: the held read waits for the gate, which only this thread opens: had a frame waited
    // for the read, the frames below could not finish before the read gave up.
    ASSERT_TRUE(update_until(app, [&] { return source->waiting() == 1; }));
    // The read is already blocked at the gate here, so all thirty frames run with a load in
    // flight.
    for (int frame = 0; frame < 30; ++frame) {
        app.update();
    }
    EXPECT_EQ(server().load_state(slow).kind, LoadState::Kind::Loading);
    EXPECT_FALSE(source->timed_out());

    source->open_gate();
    ASSERT_TRUE(update_until(app, [&] { return server().is_loaded(slow); }));
    EXPECT_FALSE(source->timed_out());
}

TEST_F(AssetServerTest, FontsAndRawBytesShareTheirBuffer) {
    // Both files are 64 bytes long and end in ".ttf", so the loader can tell them apart only by
    // their content.
    std::vector<std::uint8_t> font{0x00, 0x01, 0x00, 0x00};
    font.resize(64, 7);
    source->put("ui/font.ttf", font);
    source->put("ui/fake.ttf", std::vector<std::uint8_t>(64, 'x'));
    Handle<FontBytes> good = server().load<FontBytes>("ui/font.ttf");
    Handle<FontBytes> fake = server().load<FontBytes>("ui/fake.ttf");
    ASSERT_TRUE(update_until(
        app, [&] { return server().is_loaded(good) && server().load_state(fake).is_failed(); }));
    // Copying a `FontBytes` copies the pointer and not the font data, so the copy and the stored
    // asset must show the same address.
    const FontBytes copy = *assets<FontBytes>().get(good);
    EXPECT_EQ(copy.bytes.get(), assets<FontBytes>().get(good)->bytes.get());
    EXPECT_EQ(*copy.bytes, font);
    EXPECT_EQ(*server().load_state(fake).error(), "ui/fake.ttf is not a font file");
}

TEST_F(AssetServerTest, SteadyFramesWriteNothing) {
    source->put("a.png", png_bytes(1, 1));
    Handle<Image> handle = server().load<Image>("a.png");
    ASSERT_TRUE(update_until(app, [&] { return server().is_loaded(handle); }));
    // Two frames let the changes that follow a finished load pass, so that the three counted
    // frames are idle ones. `handle` stays alive, so no removal disturbs them.
    app.update();
    app.update();
    EXPECT_EQ(count_frame_writes(app, 3).describe(), "");
}

TEST(AssetPlugin, ACustomDefaultSourceReplacesTheFolder) {
    auto source = std::make_shared<MemorySource>();
    source->put_text("hello.txt", "from memory");
    App app;
    app.add_plugins(MinimalPlugins{});
    // The sources are in place before the plugin is added, so the plugin keeps this default and
    // sets up no folder.
    testing::add_assets_on(app, source);
    auto& server = app.world().resource<AssetServer>();
    Handle<RawBytes> hello = server.load<RawBytes>("hello.txt");
    ASSERT_TRUE(update_until(app, [&] { return server.is_loaded(hello); }));
    const RawBytes* bytes = app.world().resource<Assets<RawBytes>>().get(hello);
    EXPECT_EQ(std::string(bytes->bytes->begin(), bytes->bytes->end()), "from memory");
}

TEST(AssetPlugin, WithoutASourceReadsTheFolderBesideTheProgram) {
    // Static because the embedded source keeps views of the file contents and does not copy them.
    static const EmbeddedFile files[] = {{"greeting.txt", "hello"}};
    App app;
    app.add_plugins(MinimalPlugins{}, AssetPlugin{});
    auto& sources = app.world().resource<AssetSources>();
    sources.add_embedded(files);
    // A missing default source and one of another type both give null here, so the next check
    // covers both.
    auto* folder = dynamic_cast<FileAssetReader*>(sources.get("").get());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->root(), executable_dir() / "dist/assets");

    auto& server = app.world().resource<AssetServer>();
    Handle<RawBytes> missing = server.load<RawBytes>("no-such-file.bin");
    // The prefix picks the source by name; the path without a prefix above goes to the default
    // folder.
    Handle<RawBytes> greeting = server.load<RawBytes>("embedded://greeting.txt");
    ASSERT_TRUE(update_until(
        app, [&] { return server.load_state(missing).is_failed() && server.is_loaded(greeting); }));
    EXPECT_EQ(*server.load_state(missing).error(), "path not found: no-such-file.bin");
}

}  // namespace asset_server_test
}  // namespace
}  // namespace vornhall::asset
