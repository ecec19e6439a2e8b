/*
 * Checks how plugins are grouped, replaced, nested and finished. Each test plugin writes a line to
 * a shared log resource when it is built, so the log shows which plugins ran and in what order.
 * Adding plugins from within another plugin's `build` shows how the app records who added what.
 */
#include <string>
#include <string_view>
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
        // `init_resource` returns the existing log if an earlier plugin made it, so lines
        // accumulate whichever plugin comes first.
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
    // The replacement keeps the window plugin's first place in the group, and the disabled plugin
    // is not built at all.
    app.add_plugins(DefaultPlugins{}.build().set(WindowPlugin{"Vornhall"}).disable<LogPlugin>(),
                    MinimalPlugins{});
    EXPECT_TRUE(app.is_plugin_added<WindowPlugin>());
    EXPECT_FALSE(app.is_plugin_added<LogPlugin>());
    EXPECT_TRUE(app.is_plugin_added<TimePlugin>());
    // The first update finishes the app, which calls `finish` once the builds are done.
    app.update();
    EXPECT_EQ(app.world().resource<BuildLog>().lines,
              (std::vector<std::string>{"window Vornhall", "assets", "assets finished"}));
}

/// A plugin that adds a group and a plugin of its own, one of which adds another.
struct ShellPlugin {
    void build(App& app) const {
        app.add_plugins(DefaultPlugins{}.build().disable<LogPlugin>(), InnerPlugin{});
    }
    struct InnerPlugin {
        void build(App& app) const { app.add_plugins(LogPlugin{}); }
    };
};

TEST(Plugins, EachPluginKnowsWhatItsOwnBuildAdded) {
    App app;
    app.add_plugins(MinimalPlugins{}, ShellPlugin{});
    // Only direct additions are listed, with the group's members named singly. `LogPlugin` is
    // credited to `InnerPlugin`, whose build added it.
    EXPECT_EQ(app.plugins_added_by<ShellPlugin>(),
              (std::vector<std::string_view>{"WindowPlugin", "AssetPlugin", "InnerPlugin"}));
    EXPECT_EQ(app.plugins_added_by<ShellPlugin::InnerPlugin>(),
              (std::vector<std::string_view>{"LogPlugin"}));
    EXPECT_TRUE(app.plugins_added_by<LogPlugin>().empty());
    // `BuildLog` is not a plugin; asking about it gives an empty list, not an error.
    EXPECT_TRUE(app.plugins_added_by<BuildLog>().empty());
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
