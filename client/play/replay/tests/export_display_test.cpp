// Saving a video for real under a display: the world camera and the interface draw into the
// export image through the renderer, the pictures come back through real GPU read-backs, the
// encoder writes an MP4, and the file is read back with the ffmpeg tools (when installed):
// its first picture is not black and the HUD's corner shows or hides with the choice. The
// progress panel in the window is compared with a reference picture, and kept as
// "export_progress_screen.png" in the working folder for a look.

#include <cstdio>
#include <fstream>
#include <optional>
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

#include "client/play/hud_placement.hpp"
#include "client/play/replay/tests/export_fixture.hpp"

namespace vornhall::play::replay::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr glm::ivec2 screen_size{1280, 720};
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
class Gpu {
public:
    explicit Gpu(render::Renderer& renderer) : renderer_(renderer) {}

    void draw(ecs::World& world) {
        render::RenderWorld& pixels = world.resource<render::RenderWorld>();
        renderer_.render(pixels, screen_size);
        for (const render::RequestReadback& request :
             std::exchange(world.resource<Requested>().requests, {})) {
            std::expected<std::uint64_t, std::string> id =
                renderer_.request_readback(pixels, request.target);
            ASSERT_TRUE(id.has_value()) << id.error();
            tags_.emplace_back(*id, request.tag);
        }
        for (render::ReadbackDone& done : renderer_.poll_readbacks()) {
            for (auto it = tags_.begin(); it != tags_.end(); ++it) {
                if (it->first == done.id) {
                    world.write_message(render::ReadbackFinished{it->second, std::move(done.image)});
                    tags_.erase(it);
                    break;
                }
            }
        }
    }

private:
    render::Renderer& renderer_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tags_;
};

/// A blue world behind a red HUD panel over the top left quarter of the screen.
void stage(ecs::App& app) {
    app.add_plugins(transform::TransformPlugin{}, render::RenderPlugin{});
    app.init_resource<Requested>().add_systems(ecs::Last, collect_requests);
    ecs::World& world = app.world();
    for (ecs::Mut<render::Camera> camera : world.query<render::Camera&, ecs::With<WorldCamera>>()) {
        camera->clear = render::ClearKind::Custom;
        camera->clear_color = glm::vec4(0.05f, 0.2f, 0.8f, 1.0f);
    }
    ui::Node corner;
    corner.position_type = ui::PositionType::Absolute;
    corner.width = ui::percent(50);
    corner.height = ui::percent(50);
    world.spawn(corner, ui::BackgroundColor{ui::srgba(0.9f, 0.1f, 0.1f, 1.0f)}, HudMovable{},
                transform::Visibility{});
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

TEST(ExportDisplay, AShortReplayBecomesAnMp4WithItsHudAsChosen) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "export test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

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

}  // namespace
}  // namespace vornhall::play::replay::test
