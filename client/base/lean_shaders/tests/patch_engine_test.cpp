/*
 * Checks hook-based shader patching at three levels: a list of patches on plain text, the same on
 * a module in a shader store, and the client's own patch lists on the renderer's built-in modules.
 * A list edits text, the store takes the result when the whole list matched, and the plugin leaves
 * marker resources for the looks that applied. Each store test builds its own store, so a module
 * broken on purpose in one test can't reach the next. Failures are checked by their message text,
 * so that wording is part of what is tested.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/base/lean_shaders/lean_shaders.hpp"

namespace vornhall::base {
namespace {

// Set exactly one of `result` and `error`. The loop picks its branch by `result` and, when that is
// empty, dereferences `error`.
struct PatchCase {
    const char* what;
    std::string text;
    std::vector<ShaderPatch> patches;
    std::optional<std::string> result;
    std::optional<std::string> error;
};

// Patches run in order, each on the text the one before left. That is why two inserts at "p" come
// out as "x;" then "y;" above the kept point line, while a second replace of "r" finds the hook 0
// times: its marker lines went with the first.
TEST(ApplyShaderPatches, FillsNamedHooksWholeListsOrNothing) {
    constexpr HookEdit replace = HookEdit::Replace;
    // Both marker lines belong to what a replace removes: of these five lines only "a" and "b"
    // survive around the new text.
    const std::string region = "a\n  // hook: r begin\n  old;\n  // hook: r end\nb\n";
    const std::vector<PatchCase> cases = {
        {"inserts before the point and keeps it",
         "a\n  // hook: p\nb\n",
         {{"p", "  x;\n"}},
         "a\n  x;\n  // hook: p\nb\n",
         std::nullopt},
        {"later inserts follow earlier ones",
         "// hook: p\n",
         {{"p", "x;\n"}, {"p", "y;\n"}},
         "x;\ny;\n// hook: p\n",
         std::nullopt},
        {"a point on the last line without a line feed", "a\n// hook: p", {{"p", "x;\n"}},
         "a\nx;\n// hook: p", std::nullopt},
        {"replaces the default lines and the region's own lines",
         region,
         {{"r", "  new;\n", replace}},
         "a\n  new;\nb\n",
         std::nullopt},
        {"an empty list keeps the text", "keep", {}, "keep", std::nullopt},
        {"a missing point",
         "a\n// hook: q\n",
         {{"p", "x;\n"}},
         std::nullopt,
         R"(expected point hook "p" once, found it 0 times)"},
        {"a longer name is another hook",
         "// hook: pp\n// hook: p2 begin\n// hook: p2 end\n",
         {{"p", "x;\n"}},
         std::nullopt,
         R"(expected point hook "p" once, found it 0 times)"},
        {"a point named twice",
         "// hook: p\n// hook: p\n",
         {{"p", "x;\n"}},
         std::nullopt,
         R"(expected point hook "p" once, found it 2 times)"},
        {"a region is not a point",
         region,
         {{"r", "x;\n"}},
         std::nullopt,
         R"(expected point hook "r" once, found it 0 times)"},
        {"a point is not a region",
         "// hook: p\n",
         {{"p", "x;\n", replace}},
         std::nullopt,
         R"(expected region hook "p" once, found it 0 times)"},
        {"a region is replaced once",
         region,
         {{"r", "x;\n", replace}, {"r", "y;\n", replace}},
         std::nullopt,
         R"(expected region hook "r" once, found it 0 times)"},
        {"a region without its end",
         "// hook: r begin\nold;\n",
         {{"r", "x;\n", replace}},
         std::nullopt,
         R"(region hook "r" does not have one end line after its begin line)"},
        {"a region ending before it begins",
         "// hook: r end\nold;\n// hook: r begin\n",
         {{"r", "x;\n", replace}},
         std::nullopt,
         R"(region hook "r" does not have one end line after its begin line)"},
        {"a later mismatch undoes the earlier patches",
         "// hook: p\n",
         {{"p", "x;\n"}, {"q", "y;\n"}},
         std::nullopt,
         R"(expected point hook "q" once, found it 0 times)"},
        {"the hook is quoted with escapes",
         "no",
         {{"line\n\t\"q\"\\", "x"}},
         std::nullopt,
         R"(expected point hook "line\n\t\"q\"\\" once, found it 0 times)"},
    };
    for (const PatchCase& c : cases) {
        std::expected<std::string, PatchError> out = apply_shader_patches(c.text, c.patches);
        if (c.result) {
            // ASSERT ends the test here because the next line dereferences the value. The message
            // after `<<` is evaluated only on failure, so `error()` isn't called while a value is
            // held.
            ASSERT_TRUE(out.has_value()) << c.what << ": " << describe_patch_error(out.error());
            EXPECT_EQ(*out, *c.result) << c.what;
        } else {
            ASSERT_FALSE(out.has_value()) << c.what;
            EXPECT_EQ(describe_patch_error(out.error()), *c.error) << c.what;
        }
    }
}

// Three modules fail for three reasons: a hook that isn't there, a module the store doesn't hold,
// and bytes that aren't UTF-8. Each call must return false and log its own warning once.
TEST(PatchEmbeddedShader, WarnsAndKeepsTheModuleOnEveryFailure) {
    render::ShaderStore store;
    const std::string shadows = "a\n// hook: soft begin\nb\n// hook: soft end\n// hook: c\n";
    store.set("render/shadows.glsl", shadows);
    // The 5 bytes are "ok " and two bytes that never occur in UTF-8.
    store.set("render/bad.glsl", std::string("ok \xff\xfe", 5));
    // Read after both `set` calls, so a later difference can come only from patching.
    const std::uint64_t revision = store.revision("render/shadows.glsl");
    // "soft" and "c" match but "d" names no hook in the module, so the list fails at its last
    // patch, when two edits have already fitted.
    const std::vector<ShaderPatch> three = {
        {"soft", "B\n", HookEdit::Replace}, {"c", "C\n"}, {"d", "D\n"}};

    ecs::LogCapture log;
    EXPECT_FALSE(patch_embedded_shader(store, "render/shadows.glsl", three));
    EXPECT_FALSE(patch_embedded_shader(store, "render/missing.glsl", three));
    EXPECT_FALSE(patch_embedded_shader(store, "render/bad.glsl", three));

    EXPECT_EQ(store.get("render/shadows.glsl"), shadows);
    EXPECT_EQ(store.revision("render/shadows.glsl"), revision);
    // The warning counts the whole list, 3, though a single hook is missing, since none of the
    // list is kept.
    EXPECT_EQ(log.count(R"(render/shadows.glsl: 3 patches left out: expected point hook "d" )"
                        "once, found it 0 times"),
              1)
        << log.text();
    EXPECT_EQ(log.count("render/missing.glsl: left as the engine's renderer wrote it: not "
                        "embedded (was the shader patch plugin added after the default plugins?)"),
              1)
        << log.text();
    EXPECT_EQ(log.count("render/bad.glsl: left as the engine's renderer wrote it: not UTF-8"), 1)
        << log.text();

    // Without "d" the same patches apply: the region's three lines become "B", and "C" goes in
    // above the point line, which stays.
    EXPECT_TRUE(patch_embedded_shader(store, "render/shadows.glsl",
                                      std::span(three).first(2)));
    EXPECT_EQ(store.get("render/shadows.glsl"), "a\nB\nC\n// hook: c\n");
    EXPECT_GT(store.revision("render/shadows.glsl"), revision);
}

// Ties the client's patch lists to the renderer's modules: renaming or removing a hook that a list
// uses makes this test fail.
TEST(LeanShaders, EveryListFindsItsHooksInTheRenderersModules) {
    render::ShaderStore store = render::ShaderStore::with_builtin_shaders();
    // A second store that is never patched, to compare each module's text with.
    const render::ShaderStore original = render::ShaderStore::with_builtin_shaders();
    ecs::LogCapture log;
    const LeanShaderOutcome outcome = patch_lean_shaders(store);
    // No line naming "lean_shaders" means that no group was left out with a warning.
    EXPECT_EQ(log.count("lean_shaders"), 0) << log.text();
    EXPECT_TRUE(outcome.grain);
    EXPECT_TRUE(outcome.outline);
    for (std::string_view module :
         {lean_patches::ambient_module, lean_patches::shadow_module, lean_patches::lighting_module,
          lean_patches::fragment_module, lean_patches::vertex_module}) {
        EXPECT_NE(store.get(module), original.get(module)) << module;
    }
    const std::string fragment(*store.get(lean_patches::fragment_module));
    for (const char* piece : {"cloak_glow", "wet_mirror", "grain_near",
                              "u_attenuation_distance < 0.0", "v_uv1.y < -0.5", "u_ior >= 1.0"}) {
        EXPECT_NE(fragment.find(piece), std::string::npos) << piece;
    }
}

TEST(LeanShaders, AFailedFragmentGroupLeavesTheOthers) {
    render::ShaderStore store = render::ShaderStore::with_builtin_shaders();
    std::string fragment(*store.get(lean_patches::fragment_module));
    const std::string grain_hook = "// hook: occlusion_sample begin";
    // Without "hook: " the line is an ordinary comment, so the region can't be found. `replace`
    // throws std::out_of_range when `find` returned npos, so the test also fails if the module no
    // longer has this hook.
    fragment.replace(fragment.find(grain_hook), grain_hook.size(), "// occlusion_sample begin");
    store.set(std::string(lean_patches::fragment_module), fragment);

    ecs::LogCapture log;
    const LeanShaderOutcome outcome = patch_lean_shaders(store);
    EXPECT_FALSE(outcome.grain);
    EXPECT_TRUE(outcome.outline);
    EXPECT_EQ(log.count("render/pbr_fragment.glsl: 1 patches left out: expected region hook "
                        "\"occlusion_sample\" once, found it 0 times"),
              1)
        << log.text();
    // One line in all: the other groups on the same module gave no warning, and the checks below
    // find their text in it.
    EXPECT_EQ(log.count("lean_shaders"), 1) << log.text();
    const std::string patched(*store.get(lean_patches::fragment_module));
    EXPECT_NE(patched.find("cloak_glow"), std::string::npos);
    EXPECT_NE(patched.find("u_attenuation_distance < 0.0"), std::string::npos);
    EXPECT_NE(patched.find("v_uv1.y < -0.5"), std::string::npos);
    EXPECT_EQ(patched.find("grain_near"), std::string::npos);
}

// Wet ground depends on the ambient patch. With the "ambient" point gone, that patch fails and the
// dependent group must be skipped silently rather than fail with a warning of its own.
TEST(LeanShaders, WetGroundIsOnlyTriedAfterTheAmbientSpecularPatch) {
    render::ShaderStore store = render::ShaderStore::with_builtin_shaders();
    std::string fragment(*store.get(lean_patches::fragment_module));
    // The line feed is part of the text, so the whole line is erased and no blank one is left
    // behind.
    const std::string point = "// hook: ambient\n";
    fragment.erase(fragment.find(point), point.size());
    store.set(std::string(lean_patches::fragment_module), fragment);

    ecs::LogCapture log;
    patch_lean_shaders(store);
    // A second line here would mean that the wet ground group was tried after all.
    EXPECT_EQ(log.count("lean_shaders"), 1) << log.text();
    EXPECT_EQ(log.count("1 patches left out: expected point hook \"ambient\""), 1) << log.text();
    EXPECT_EQ(std::string(*store.get(lean_patches::fragment_module)).find("wet_mirror"),
              std::string::npos);
}

// The render plugin is listed before the patch plugin, which needs the renderer's shader store to
// be there already.
TEST(LeanShadersPlugin, MarksTheLooksThatApplied) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{}, render::RenderPlugin{},
                    LeanShadersPlugin{});
    EXPECT_TRUE(app.world().has_resource<GrainPatched>());
    EXPECT_TRUE(app.world().has_resource<OutlinePatched>());
    const auto& store = app.world().resource<render::ShaderStore>();
    EXPECT_NE(std::string(*store.get(lean_patches::vertex_module)).find("grass_sway"),
              std::string::npos);
}

// EXPECT_DEATH runs the block in a child process and matches the text against its standard error,
// so the stop doesn't end the test run. GoogleTest runs suites whose names end in "DeathTest"
// first.
TEST(LeanShadersPluginDeathTest, AssemblyStopsWithoutTheRenderersShaderStore) {
    EXPECT_DEATH(
        {
            ecs::App app;
            app.add_plugins(ecs::MinimalPlugins{}, LeanShadersPlugin{});
        },
        "the shader patches need the renderer's shader store");
}

}  // namespace
}  // namespace vornhall::base
