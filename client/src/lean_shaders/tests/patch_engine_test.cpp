/*
 * Tests the patch engine from the plain string function up to the assembled plugin. The string and
 * store tests use small made-up texts, while the later ones run the real lists against the
 * renderer's built-in modules and so fail when a module's wording drifts away from an anchor. Two
 * tests break one anchor on purpose and check which looks survive. Log lines are captured and
 * counted, because for most lists a warning is the only sign that they were left out.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/src/lean_shaders/lean_shaders.hpp"

namespace vornhall::client {
namespace {

// A case sets either `result` or `error`. The loop goes by `result` and reads `error` without a
// check when there is none, so a case with neither is invalid.
struct PatchCase {
    const char* what;
    std::string text;
    std::vector<ShaderPatch> patches;
    std::optional<std::string> result;
    std::optional<std::string> error;
};

TEST(ApplyShaderPatches, AppliesWholeListsOrNothing) {
    // A patch written with two values expects one occurrence, as the "three" case shows in its
    // message. In the "aaa" case the single match covers the first two letters, which leaves "b"
    // followed by the last "a".
    const std::vector<PatchCase> cases = {
        {"every occurrence replaced", "a b a", {{"a", "c", 2}}, "c b c", std::nullopt},
        {"later patches see earlier results", "x", {{"x", "yy"}, {"yy", "z"}}, "z", std::nullopt},
        {"non-overlapping count", "aaa", {{"aa", "b", 1}}, "ba", std::nullopt},
        {"an empty list keeps the text", "keep", {}, "keep", std::nullopt},
        {"two of three anchors",
         "if (soft) {} if (soft) {}",
         {{"if (soft)", "if (false)", 3}},
         std::nullopt,
         R"x(expected "if (soft)" 3 times, found it 2)x"},
        {"a later mismatch undoes the earlier patches",
         "one two",
         {{"one", "1"}, {"three", "3"}},
         std::nullopt,
         R"(expected "three" 1 times, found it 0)"},
        {"too many occurrences",
         "ab ab",
         {{"ab", "c", 1}},
         std::nullopt,
         R"(expected "ab" 1 times, found it 2)"},
        {"the anchor is quoted with escapes",
         "no",
         {{"line\n\t\"q\"\\", "x"}},
         std::nullopt,
         R"(expected "line\n\t\"q\"\\" 1 times, found it 0)"},
    };
    for (const PatchCase& c : cases) {
        std::expected<std::string, PatchError> out = apply_shader_patches(c.text, c.patches);
        if (c.result) {
            ASSERT_TRUE(out.has_value()) << c.what << ": " << describe_patch_error(out.error());
            EXPECT_EQ(*out, *c.result) << c.what;
        } else {
            // Must stop the test here, since the next line reads the error of a result that would
            // hold a value.
            ASSERT_FALSE(out.has_value()) << c.what;
            EXPECT_EQ(describe_patch_error(out.error()), *c.error) << c.what;
        }
    }
}

TEST(PatchEmbeddedShader, WarnsAndKeepsTheModuleOnEveryFailure) {
    render::ShaderStore store;
    const std::string shadows = "a SOFT b SOFT c\n";
    store.set("render/shadows.glsl", shadows);
    // The bytes 0xff and 0xfe can't occur in UTF-8, so this module is found in the store but
    // refused before any anchor is counted.
    store.set("render/bad.glsl", std::string("ok \xff\xfe", 5));
    const std::uint64_t revision = store.revision("render/shadows.glsl");
    // Only the first patch is wrong: SOFT occurs twice, not three times. The other four would each
    // find their one anchor, so an unchanged module shows that the list stopped as a whole, and
    // the warning still speaks of 5 patches.
    const std::vector<ShaderPatch> five = {
        {"SOFT", "false", 3}, {"a", "A"}, {"b", "B"}, {"c", "C"}, {"\n", "\n//\n"}};

    ecs::LogCapture log;
    EXPECT_FALSE(patch_embedded_shader(store, "render/shadows.glsl", five));
    EXPECT_FALSE(patch_embedded_shader(store, "render/missing.glsl", five));
    EXPECT_FALSE(patch_embedded_shader(store, "render/bad.glsl", five));

    EXPECT_EQ(store.get("render/shadows.glsl"), shadows);
    // An equal revision shows that the store wasn't written at all, not merely written with the
    // same text.
    EXPECT_EQ(store.revision("render/shadows.glsl"), revision);
    EXPECT_EQ(log.count(R"(render/shadows.glsl: 5 patches left out: expected "SOFT" 3 times, )"
                        "found it 2"),
              1)
        << log.text();
    EXPECT_EQ(log.count("render/missing.glsl: left as the engine's renderer wrote it: not "
                        "embedded (was the shader patch plugin added after the default plugins?)"),
              1)
        << log.text();
    EXPECT_EQ(log.count("render/bad.glsl: left as the engine's renderer wrote it: not UTF-8"), 1)
        << log.text();

    // With the right count the same module takes the patch, so the failures above did not spoil
    // it, and the revision rises.
    EXPECT_TRUE(patch_embedded_shader(store, "render/shadows.glsl",
                                      std::vector<ShaderPatch>{{"SOFT", "false", 2}}));
    EXPECT_EQ(store.get("render/shadows.glsl"), "a false b false c\n");
    EXPECT_GT(store.revision("render/shadows.glsl"), revision);
}

TEST(LeanShaders, EveryListFindsItsAnchorsInTheRenderersModules) {
    render::ShaderStore store = render::ShaderStore::with_builtin_shaders();
    // A second, unpatched store to compare each module with.
    const render::ShaderStore original = render::ShaderStore::with_builtin_shaders();
    ecs::LogCapture log;
    const LeanShaderOutcome outcome = patch_lean_shaders(store);
    // The warnings are logged under "shaders", so a count of zero means that no list was left out.
    EXPECT_EQ(log.count("shaders"), 0) << log.text();
    EXPECT_TRUE(outcome.grain);
    EXPECT_TRUE(outcome.outline);
    for (std::string_view module :
         {lean_patches::ambient_module, lean_patches::shadow_module, lean_patches::lighting_module,
          lean_patches::fragment_module, lean_patches::vertex_module}) {
        EXPECT_NE(store.get(module), original.get(module)) << module;
    }
    const std::string fragment(*store.get(lean_patches::fragment_module));
    // The fragment module gets six lists, so a changed text alone wouldn't show that all of them
    // went in. Pieces of the patched text are looked for one by one.
    for (const char* piece : {"cloak_glow", "wet_mirror", "grain_near",
                              "u_attenuation_distance < 0.0", "v_uv1.y < -0.5", "u_ior >= 1.0"}) {
        EXPECT_NE(fragment.find(piece), std::string::npos) << piece;
    }
}

TEST(LeanShaders, AFailedFragmentGroupLeavesTheOthers) {
    render::ShaderStore store = render::ShaderStore::with_builtin_shaders();
    std::string fragment(*store.get(lean_patches::fragment_module));
    // Rewriting `x *= y` as `x = x * y` keeps the shader's meaning but removes the text the grain
    // list looks for. Should the built-in module lose this line, `find` returns npos and `replace`
    // throws, so the test can't pass by accident.
    const std::string grain_anchor = "diffuse_occlusion *= texture(u_occlusion_texture";
    fragment.replace(fragment.find(grain_anchor), grain_anchor.size(),
                     "diffuse_occlusion = diffuse_occlusion * texture(u_occlusion_texture");
    store.set(std::string(lean_patches::fragment_module), fragment);

    ecs::LogCapture log;
    const LeanShaderOutcome outcome = patch_lean_shaders(store);
    EXPECT_FALSE(outcome.grain);
    EXPECT_TRUE(outcome.outline);
    EXPECT_EQ(log.count("render/pbr_fragment.glsl: 1 patches left out: expected"), 1) << log.text();
    // One warning in all: the groups after the failed one start from text without the grain patch
    // and still fit.
    EXPECT_EQ(log.count("shaders"), 1) << log.text();
    const std::string patched(*store.get(lean_patches::fragment_module));
    EXPECT_NE(patched.find("cloak_glow"), std::string::npos);
    EXPECT_NE(patched.find("u_attenuation_distance < 0.0"), std::string::npos);
    EXPECT_NE(patched.find("v_uv1.y < -0.5"), std::string::npos);
    EXPECT_EQ(patched.find("grain_near"), std::string::npos);
}

TEST(LeanShaders, WetGroundIsOnlyTriedAfterTheAmbientSpecularPatch) {
    render::ShaderStore store = render::ShaderStore::with_builtin_shaders();
    std::string fragment(*store.get(lean_patches::fragment_module));
    const std::string call = "lit += ambient_light(diffuse_color, f0, ";
    // Drops just the space after the last comma, which is enough to break an exact text anchor.
    fragment.replace(fragment.find(call), call.size(), "lit += ambient_light(diffuse_color, f0,");
    store.set(std::string(lean_patches::fragment_module), fragment);

    ecs::LogCapture log;
    patch_lean_shaders(store);
    // A single warning shows that the wet ground list was skipped and not tried and refused, which
    // would have logged a second one.
    EXPECT_EQ(log.count("shaders"), 1) << log.text();
    EXPECT_EQ(log.count("1 patches left out: expected \"lit += ambient_light"), 1) << log.text();
    EXPECT_EQ(std::string(*store.get(lean_patches::fragment_module)).find("wet_mirror"),
              std::string::npos);
}

TEST(LeanShadersPlugin, MarksTheLooksThatApplied) {
    ecs::App app;
    // The shader plugin comes last because its `build` looks for the store straight away.
    app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{}, render::RenderPlugin{},
                    LeanShadersPlugin{});
    EXPECT_TRUE(app.world().has_resource<GrainPatched>());
    EXPECT_TRUE(app.world().has_resource<OutlinePatched>());
    const auto& store = app.world().resource<render::ShaderStore>();
    EXPECT_NE(std::string(*store.get(lean_patches::vertex_module)).find("grass_sway"),
              std::string::npos);
}

TEST(LeanShadersPluginDeathTest, AssemblyStopsWithoutTheRenderersShaderStore) {
    // The block runs in a child process, so the failed startup ends that process and not the test
    // run.
    EXPECT_DEATH(
        {
            ecs::App app;
            app.add_plugins(ecs::MinimalPlugins{}, LeanShadersPlugin{});
        },
        "the shader patches need the renderer's shader store");
}

}  // namespace
}  // namespace vornhall::client
