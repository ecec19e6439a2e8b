// Saving a video for real under a display: the world camera and the interface draw into the
// export image through the renderer, the pictures come back through real GPU read-backs, the
// encoder writes an MP4, and the file is read back with the ffmpeg tools (when installed):
// its first picture is not black and the HUD's corner shows or hides with the choice. The
// progress panel in the window is compared with a reference picture, and kept as
// "export_progress_screen.png" in the working folder for a look; without a "Videos" folder
// the panel names the cache folder the video goes in ("export_progress_cache_screen.png").

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/replay/tests/export_fixture.hpp"

namespace vornhall::play::replay::test {
namespace {
namespace export_display_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr glm::ivec2 export_screen_size{1280, 720};
constexpr FrameSize video_size{160, 90};

/// Every read-back request of the frame (resource).
struct Requested {
    std::vector<render::RequestReadback> requests;
};

void collect_requests(ecs::MessageReader<render::RequestReadback> in, ecs::ResMut<Requested> out) {
    for (const render::RequestReadback& request : in.read()) {
        out->requests.push_back(request);
    }
}

/// The renderer's side of a frame, as the render plugin does it with a window: draw, start the
/// frame's read-backs, and hand back those that finished.
/// What a read-back brought, or what the target held when it was asked for: its tag and
/// its picture.
using SeenPicture = std::function<void(std::uint64_t tag, const render::Image& image)>;

class Gpu {
public:
    explicit Gpu(render::Renderer& renderer) : renderer_(renderer) {}

    /// Hands `requested` the target's picture read at once for each request, and `arrived`
    /// each read-back's picture as it comes.
    void watch(SeenPicture requested, SeenPicture arrived) {
        requested_ = std::move(requested);
        arrived_ = std::move(arrived);
    }

    void draw(ecs::World& world) {
        render::RenderWorld& pixels = world.resource<render::RenderWorld>();
        renderer_.render(pixels, export_screen_size);
        for (const render::RequestReadback& request :
             std::exchange(world.resource<Requested>().requests, {})) {
            std::expected<std::uint64_t, std::string> id =
                renderer_.request_readback(pixels, request.target);
            ASSERT_TRUE(id.has_value()) << id.error();
            tags_.emplace_back(*id, request.tag);
            if (requested_) {
                std::expected<render::Image, std::string> now =
                    renderer_.read_target(pixels, request.target);
                ASSERT_TRUE(now.has_value()) << now.error();
                requested_(request.tag, *now);
            }
        }
        for (render::ReadbackDone& done : renderer_.poll_readbacks()) {
            for (auto it = tags_.begin(); it != tags_.end(); ++it) {
                if (it->first == done.id) {
                    if (arrived_) {
                        arrived_(it->second, done.image);
                    }
                    world.write_message(
                        render::ReadbackFinished{it->second, std::move(done.image)});
                    tags_.erase(it);
                    break;
                }
            }
        }
    }

private:
    render::Renderer& renderer_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tags_;
    SeenPicture requested_;
    SeenPicture arrived_;
};

/// A blue world behind a red HUD panel over the top left quarter of the screen.
void stage(ecs::App& app) {
    app.add_plugins(transform::TransformPlugin{}, render::RenderPlugin{});
    app.init_resource<Requested>().add_systems(ecs::Last, collect_requests);
    paint_export_stage(app.world());
}

/// The stage with a green panel moving along its lower half.
void moving_stage(ecs::App& app) {
    stage(app);
    add_sweeping_panel(app);
}

std::uint64_t hash_of(const render::Image& image) {
    std::uint64_t hash = 14695981039346656037ull;
    if (image.data) {
        for (const std::uint8_t byte : *image.data) {
            hash = (hash ^ byte) * 1099511628211ull;
        }
    }
    return hash;
}

bool has_program(const char* name) {
    return std::system(fmt::format("command -v {} >/dev/null 2>&1", name).c_str()) == 0;
}

/// The first picture of a video as packed RGB, by the ffmpeg command line.
std::vector<std::uint8_t> first_picture(const fs::path& video, const fs::path& scratch) {
    const fs::path raw = scratch / "first.rgb";
    const std::string command =
        fmt::format("ffmpeg -v error -y -i '{}' -frames:v 1 -f rawvideo -pix_fmt rgb24 '{}'",
                    video.string(), raw.string());
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::ifstream in(raw, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

/// What ffprobe says of the streams: a "video,160,90" and an "audio" line.
std::string probe(const fs::path& video) {
    const std::string command = fmt::format(
        "ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 '{}'",
        video.string());
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
    }
    return out;
}

/// Saves a video of a short replay with the HUD shown or hidden; the file's path.
std::optional<fs::path> save_video(render::Renderer& renderer, bool hud, bool screenshot,
                                   const fs::path& keep_in) {
    ExportApp app(0.3, true, video_size, stage);
    Gpu gpu(renderer);
    app.ui.choice().hud = hud;
    app.ui.choice().fps = 30;
    app.save();
    for (int i = 0; i < 2000 && app.exporting() != nullptr; ++i) {
        app.ui.step();
        gpu.draw(app.world());
        if (screenshot && app.exporting() != nullptr && app.exporting()->issued == 1) {
            screenshot = false;
            render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
            std::expected<render::Image, std::string> shown =
                renderer.read_target(pixels, render::WindowTarget{});
            EXPECT_TRUE(shown.has_value()) << shown.error();
            if (shown) {
                EXPECT_TRUE(render::write_png("export_progress_screen.png", *shown).has_value());
                EXPECT_TRUE(vornhall::test::matches_reference(
                    *shown, "client/play/replay/tests/data/export_progress.png", 8));
            }
        }
        app.let_writer_work();
    }
    EXPECT_EQ(app.exporting(), nullptr);
    app.ui.step();
    EXPECT_EQ(app.toasts().size(), 1u);
    if (!app.toasts().empty()) {
        EXPECT_EQ(app.toasts()[0].kind, ToastKind::Good) << app.toasts()[0].text;
    }
    app.expect_restored();
    const std::vector<std::string> files = app.home.files();
    if (files.size() != 1) {
        ADD_FAILURE() << files.size() << " files";
        return std::nullopt;
    }
    // NOTE: the home folder goes with the app.
    const fs::path kept = keep_in / (hud ? "hud_shown.mp4" : "hud_hidden.mp4");
    fs::copy_file(app.home.folder() / files[0], kept, fs::copy_options::overwrite_existing);
    return kept;
}

/// A hidden window with its GL context, and a renderer on it.
class ExportDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = vornhall::test::open_hidden_gl_window(&why, "export test");
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made =
            render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
};

TEST_F(ExportDisplay, AShortReplayBecomesAnMp4WithItsHudAsChosen) {
    ::vornhall::test::TempDir scratch;
    const std::optional<fs::path> shown = save_video(*renderer, true, true, scratch.path());
    const std::optional<fs::path> hidden = save_video(*renderer, false, false, scratch.path());
    ASSERT_TRUE(shown && hidden);
    EXPECT_GT(fs::file_size(*shown), 0u);
    if (!has_program("ffprobe") || !has_program("ffmpeg")) {
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed; the videos were not read back";
    }
    EXPECT_EQ(probe(*shown), "video,160,90\naudio\n");
    const std::vector<std::uint8_t> with_hud = first_picture(*shown, scratch.path());
    const std::vector<std::uint8_t> without_hud = first_picture(*hidden, scratch.path());
    ASSERT_EQ(with_hud.size(), std::size_t{video_size.width} * video_size.height * 3);
    ASSERT_EQ(without_hud.size(), with_hud.size());
    const auto pixel = [&](const std::vector<std::uint8_t>& picture, int x, int y) {
        const std::size_t at = (std::size_t(y) * video_size.width + x) * 3;
        return glm::ivec3(picture[at], picture[at + 1], picture[at + 2]);
    };
    // The world is blue everywhere without the HUD; the HUD's corner is red with it.
    const glm::ivec3 corner_with = pixel(with_hud, 30, 20);
    const glm::ivec3 corner_without = pixel(without_hud, 30, 20);
    const glm::ivec3 far_with = pixel(with_hud, 130, 70);
    EXPECT_GT(corner_with.r, 150) << corner_with.r << "," << corner_with.g << "," << corner_with.b;
    EXPECT_LT(corner_with.b, 100);
    EXPECT_GT(corner_without.b, 100);
    EXPECT_LT(corner_without.r, 100);
    EXPECT_GT(far_with.b, 100);
    EXPECT_LT(far_with.r, 100);
}

TEST_F(ExportDisplay, ReadBacksBringEachFrameAsDrawnInFrameOrder) {
    ExportApp app(1.0, true, video_size, moving_stage);
    app.ui.choice().fps = 30;
    Gpu gpu(*renderer);
    const auto frame_of = [&app](std::uint64_t tag) -> std::optional<std::uint32_t> {
        const ecs::Entity request{static_cast<std::uint32_t>(tag),
                                  static_cast<std::uint32_t>(tag >> 32)};
        const FrameReadback* readback = app.world().get<FrameReadback>(request);
        return readback != nullptr ? std::optional(readback->frame) : std::nullopt;
    };
    std::map<std::uint32_t, std::uint64_t> drawn;
    std::map<std::uint32_t, std::uint64_t> arrived;
    std::vector<std::uint32_t> arrival_order;
    gpu.watch(
        [&](std::uint64_t tag, const render::Image& image) {
            if (const std::optional<std::uint32_t> frame = frame_of(tag)) {
                drawn[*frame] = hash_of(image);
            }
        },
        [&](std::uint64_t tag, const render::Image& image) {
            if (const std::optional<std::uint32_t> frame = frame_of(tag)) {
                arrived[*frame] = hash_of(image);
                arrival_order.push_back(*frame);
            }
        });
    app.save();
    for (int i = 0; i < 2000 && app.exporting() != nullptr; ++i) {
        app.ui.step();
        gpu.draw(app.world());
        app.let_writer_work();
    }
    ASSERT_EQ(app.exporting(), nullptr);
    ASSERT_EQ(drawn.size(), 30u);
    EXPECT_EQ(arrived, drawn) << "every frame arrives as it was drawn";
    EXPECT_TRUE(std::is_sorted(arrival_order.begin(), arrival_order.end()));
    std::set<std::uint64_t> distinct;
    for (const auto& [frame, hash] : drawn) {
        distinct.insert(hash);
    }
    EXPECT_GT(distinct.size(), 20u) << "the moving panel makes the frames differ";
    app.ui.step();
    ASSERT_EQ(app.toasts().size(), 1u);
    EXPECT_EQ(app.toasts()[0].kind, ToastKind::Good) << app.toasts()[0].text;
}

TEST_F(ExportDisplay, WithoutAVideosFolderTheProgressPanelNamesTheFolderTheVideoGoesIn) {
    ExportApp app(0.3, true, video_size, stage);
    fs::remove_all(app.home.videos());
    const fs::path cache = app.home.home() / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const fs::path folder = cache / "vornhall" / "Vornhall";
    Gpu gpu(*renderer);
    app.save();
    ASSERT_NE(app.exporting(), nullptr);
    std::vector<std::string> texts;
    for (const ui::Text& text : app.world().query<const ui::Text&>()) {
        texts.push_back(text.value);
    }
    const std::string hint = fmt::format("It goes in {}.", folder.string());
    EXPECT_NE(std::find(texts.begin(), texts.end(), hint), texts.end()) << hint;
    EXPECT_EQ(std::find(texts.begin(), texts.end(),
                        std::string("It goes in your Videos folder, under Vornhall.")),
              texts.end());
    EXPECT_TRUE(fs::is_directory(folder)) << "the folder named is the one made";
    for (int i = 0; i < 200 && app.exporting() != nullptr && app.exporting()->issued < 1; ++i) {
        app.ui.step();
        gpu.draw(app.world());
    }
    std::expected<render::Image, std::string> shown =
        renderer->read_target(app.world().resource<render::RenderWorld>(), render::WindowTarget{});
    ASSERT_TRUE(shown.has_value()) << shown.error();
    EXPECT_TRUE(render::write_png("export_progress_cache_screen.png", *shown).has_value());
    (void)app.world().run_system(app.world().register_system_cached(stop_export));
    for (int i = 0; i < 2000 && app.exporting() != nullptr; ++i) {
        app.ui.step();
        gpu.draw(app.world());
        app.let_writer_work();
    }
    EXPECT_EQ(app.exporting(), nullptr);
}

}  // namespace export_display_test
}  // namespace
}  // namespace vornhall::play::replay::test
