// The shell's parts of the assembled client: the streamed asset source is the default source
// outside the viewer, and the previous run's crash report is taken off the disk at start.

#include <gtest/gtest.h>

#include "engine/asset/asset_plugin.hpp"
#include "engine/core/atomic_file.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/base/remote_assets.hpp"
#include "client/base/update_plugin.hpp"
#include "client/shell/app.hpp"

namespace vornhall::client {
namespace {

TEST(BuildAppShell, StreamsAssetsAndTakesThePreviousCrashReport) {
    VORNHALL_REQUIRE_DISPLAY();
    ::vornhall::test::ScopedEnvironment environment{"LOCALAPPDATA", "XDG_CACHE_HOME", "APPDATA",
                                        "XDG_CONFIG_HOME", "HOME"};
    ::vornhall::test::TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    const std::filesystem::path cache = home / ".cache" / "vornhall";
    std::filesystem::create_directories(cache);
    ASSERT_TRUE(write_file_atomic(cache / "last-crash.json", std::string_view("{}")));

    ecs::App app;
    build_app(app);
    EXPECT_FALSE(std::filesystem::exists(cache / "last-crash.json"));
    auto* streamed = dynamic_cast<base::RemoteAssetReader*>(
        app.world().resource<asset::AssetSources>().get("").get());
    ASSERT_NE(streamed, nullptr);
    EXPECT_EQ(*streamed->server_base, std::string(base::OFFICIAL_SERVER));
    EXPECT_EQ(streamed->local_folder,
              cache / "assets" / base::host_folder_name(base::OFFICIAL_SERVER));
    EXPECT_EQ(app.world().resource<base::UpdateStatus>(), base::UpdateStatus::idle());
    EXPECT_FALSE(app.world().has_resource<base::DownloadOffer>());
}

}  // namespace
}  // namespace vornhall::client
