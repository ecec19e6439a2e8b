#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

namespace vornhall::ecs {
namespace {

struct BuildLog {
    std::vector<std::string> lines;
};

struct WindowPlugin {
    std::string title = "default";
    void build(App& app) const {
        app.world().init_resource<BuildLog>().lines.push_back("window " + title);
    }
};
struct AssetPlugin {
    void build(App& app) const { app.world().init_resource<BuildLog>().lines.push_back("assets"); }
    void finish(App& app) const {
        app.world().init_resource<BuildLog>().lines.push_back("assets finished");
    }
};
struct LogPlugin {
    void build(App& app) const { app.world().init_resource<BuildLog>().lines.push_back("log"); }
};
struct DefaultPlugins {
    [[nodiscard]] PluginGroupBuilder build() const {
        PluginGroupBuilder group;
        group.add(WindowPlugin{}).add(AssetPlugin{}).add(LogPlugin{});
        return group;
    }
};

TEST(Plugins, GroupMembersCanBeReplacedOrLeftOut) {
    App app;
    app.add_plugins(DefaultPlugins{}.build().set(WindowPlugin{"Vornhall"}).disable<LogPlugin>(),
                    MinimalPlugins{});
    EXPECT_TRUE(app.is_plugin_added<WindowPlugin>());
    EXPECT_FALSE(app.is_plugin_added<LogPlugin>());
    EXPECT_TRUE(app.is_plugin_added<TimePlugin>());
    app.update();
    EXPECT_EQ(app.world().resource<BuildLog>().lines,
              (std::vector<std::string>{"window Vornhall", "assets", "assets finished"}));
}

TEST(Plugins, AddingAfterFinishIsFatal) {
    EXPECT_DEATH(
        {
            App app;
            app.update();
            app.add_plugins(LogPlugin{});
        },
        "the plugin LogPlugin was added after the application was finished");
}

}  // namespace
}  // namespace vornhall::ecs
