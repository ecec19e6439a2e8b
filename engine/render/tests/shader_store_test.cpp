/*
 * Checks how a ShaderStore turns named modules into one shader text. Tests put small modules in
 * with `set` and call `resolve`, which replaces `#include` lines with the named module's text or
 * returns an error string. The revision counters let a holder of a resolved shader see that a
 * module has changed since.
 */
#include "engine/render/shader_store.hpp"

#include <gtest/gtest.h>

namespace vornhall::render {
namespace {

TEST(ShaderStore, BuiltinModulesAreStoredUnderRender) {
    const ShaderStore store = ShaderStore::with_builtin_shaders();
    for (const char* path : {"render/pbr_fragment.glsl", "render/pbr_ambient.glsl",
                             "render/pbr_shadows.glsl", "render/pbr_lighting.glsl",
                             "render/mesh_vertex.glsl"}) {
        // `get` proves the module is stored; `resolve` also fails if something it includes is
        // absent.
        EXPECT_TRUE(store.get(path).has_value()) << path;
        EXPECT_TRUE(store.resolve(path).has_value()) << path;
    }
}

TEST(ShaderStore, IncludesExpandOnceInOrderAndRecordRevisions) {
    ShaderStore store;
    store.set("a", "#include \"common\"\n#include \"b\"\nvoid a();\n");
    store.set("b", "#include \"common\"\nvoid b();\n");
    store.set("common", "const int x = 1;\n");
    std::expected<ResolvedShader, std::string> resolved = store.resolve("a");
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    // "common" is reached from both "a" and "b" but its text appears once, at the first include;
    // the directive lines themselves leave no trace.
    EXPECT_EQ(resolved->text, "const int x = 1;\nvoid b();\nvoid a();\n");
    ASSERT_EQ(resolved->modules.size(), 3u);
    EXPECT_EQ(resolved->modules[0].first, "a");
    const std::uint64_t before = store.revision("common");
    store.set("common", "const int x = 2;\n");
    EXPECT_GT(store.revision("common"), before);
    // Zero stands for a module that was never set.
    EXPECT_EQ(store.revision("missing"), 0u);
}

TEST(ShaderStore, MissingIncludeNamesBothModules) {
    ShaderStore store;
    store.set("a", "#include \"nowhere\"\n");
    std::expected<ResolvedShader, std::string> resolved = store.resolve("a");
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error(),
              "shader module \"nowhere\" (included by \"a\") is not in the store");
    EXPECT_FALSE(store.resolve("nothing").has_value());
    // The quote is left open, which must give an error.
    store.set("c", "#include \"open\n");
    EXPECT_FALSE(store.resolve("c").has_value());
}

// A module counts as included from the start of its own expansion, so its include of itself yields
// nothing.
TEST(ShaderStore, SelfIncludeDoesNotRecurse) {
    ShaderStore store;
    store.set("loop", "#include \"loop\"\nvoid f();\n");
    std::expected<ResolvedShader, std::string> resolved = store.resolve("loop");
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->text, "void f();\n");
}

}  // namespace
}  // namespace vornhall::render
