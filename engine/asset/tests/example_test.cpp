// How the asset service is used: a feature registers a loader for its own file type, asks
// the server for a file by path, polls its state and reacts to the store's events. The
// memory source stands in for the asset folder beside the program.

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/asset/tests/memory_source.hpp"

namespace vornhall::asset {
namespace {
namespace example_test {

using namespace vornhall::ecs;

/// A feature's asset: colours by name, read from a ".palette" text file ("name=rrggbb" lines).
struct Palette {
    std::map<std::string, std::string> colors;
};

/// The loader: runs on the IO pool, reads the whole file, gives the asset or an error text.
std::expected<Palette, std::string> load_palette(Reader& reader, const NoSettings&,
                                                 LoadContext& context) {
    std::vector<std::uint8_t> bytes;
    if (auto read = reader.read_to_end(bytes); !read) {
        return std::unexpected(read.error());
    }
    Palette palette;
    std::string text(bytes.begin(), bytes.end());
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            return std::unexpected(
                fmt::format("{}: a line without '=': {}", context.path().to_string(), line));
        }
        palette.colors[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return palette;
}

/// The feature's state: the palette it asked for and what it has seen of it.
struct PaletteUser {
    Handle<Palette> palette;
    std::string accent;
    bool has_failed = false;
};

void request_palette(Res<AssetServer> server, ResMut<PaletteUser> user) {
    user->palette = server->load<Palette>("ui/main.palette");
}

/// Reacts to the store's events: picks the accent colour whenever the palette arrives or
/// changes.
void apply_palette(MessageReader<AssetEvent<Palette>> events, Res<Assets<Palette>> palettes,
                   ResMut<PaletteUser> user) {
    for (const AssetEvent<Palette>& event : events.read()) {
        if (event.id != user->palette.id() || event.kind == AssetEventKind::Removed) {
            continue;
        }
        if (const Palette* palette = palettes->get(event.id)) {
            user->accent = palette->colors.at("accent");
        }
    }
}

/// Polls the load state instead (what a system does that waits for one file).
void notice_failure(Res<AssetServer> server, ResMut<PaletteUser> user) {
    if (!user->has_failed && server->load_state(user->palette).is_failed()) {
        user->has_failed = true;
    }
}

struct PalettePlugin {
    void build(App& app) const {
        init_asset<Palette>(app);
        register_loader<Palette>(app, "PaletteLoader", {"palette"}, load_palette);
        app.init_resource<PaletteUser>()
            .add_systems(Startup, request_palette)
            .add_systems(Update, chain(apply_palette, notice_failure));
    }
};

TEST(AssetExample, LoadPollAndReact) {
    auto source = std::make_shared<testing::MemorySource>();
    source->put_text("ui/main.palette", "accent=ffcc00\nback=101010");

    App app;
    app.add_plugins(MinimalPlugins{});
    AssetSources sources;  // a game leaves this out: the folder beside the program is used
    sources.set_default(source);
    app.insert_resource(std::move(sources)).add_plugins(AssetPlugin{}, PalettePlugin{});

    ASSERT_TRUE(testing::update_until(
        app, [&] { return !app.world().resource<PaletteUser>().accent.empty(); }));
    EXPECT_EQ(app.world().resource<PaletteUser>().accent, "ffcc00");

    // A change to the stored asset reaches the feature through the same events.
    const Handle<Palette> handle = app.world().resource<PaletteUser>().palette;
    app.world().resource<Assets<Palette>>().get_mut(handle)->colors["accent"] = "00ccff";
    app.update();
    EXPECT_EQ(app.world().resource<PaletteUser>().accent, "00ccff");
    EXPECT_FALSE(app.world().resource<PaletteUser>().has_failed);
}

}  // namespace example_test
}  // namespace
}  // namespace vornhall::asset
