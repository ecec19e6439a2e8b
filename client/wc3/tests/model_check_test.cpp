/*
 * Checks that check_model repairs a model in place and returns one warning for each problem it
 * meets. Each broken case takes a fresh well-formed model, damages one thing, runs the check and
 * looks at what is left. A final test sends a damaged model through the file writer and the
 * loader, which must hand back the repaired model together with the warnings.
 */
#include "client/wc3/format/model_check.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/wc3/format/loaders.hpp"
#include "client/wc3/format/model_file.hpp"
#include "client/wc3/tests/fixtures.hpp"

namespace vornhall::wc3 {
namespace {

/// A small well-formed model: 3 nodes, 2 textures, 1 texture animation, 1 material, 1 geoset.
ModelAsset sound_model() {
    ModelAsset model = fixtures::synthetic_model(1, 6);
    model.nodes.resize(3);
    // The node list was just cut to three, so the joints are rewritten to stay within 0 to 2;
    // otherwise the geosets could be dropped before a case breaks anything.
    for (Geoset& geoset : model.geosets) {
        for (auto& joints : geoset.joints) {
            joints = {0, 1, 2, 0};
        }
    }
    model.texture_animations = {TextureAnimation{}};
    // Node 2 is the last valid one, so a case that sets 3 is the first index past the end.
    model.attachments = {Attachment{2, "", 0, std::nullopt}};
    model.events = {EventObject{1, "FPT1", {5}, std::nullopt, Splat{}}};
    model.particle_emitters = {ParticleEmitter{}};
    model.ribbon_emitters = {RibbonEmitter{}};
    return model;
}

TEST(ModelCheck, WellFormedModelsPassUntouched) {
    ModelAsset model = sound_model();
    // An empty warning list alone would not show that the model was left as it was, so a copy is
    // compared too.
    const ModelAsset before = model;
    EXPECT_TRUE(check_model(model).empty());
    EXPECT_EQ(model, before);
    ModelAsset large = fixtures::synthetic_model(3, 500);
    EXPECT_TRUE(check_model(large).empty());
}

// Both members are plain function pointers, so the lambdas in the table cannot capture anything
// and work on the model passed in.
struct BreakCase {
    const char* name;
    void (*breaks)(ModelAsset&);
    bool (*repaired)(const ModelAsset&);
};

// Most cases use the first bad value, such as node 3 of 3 or a parent equal to the node's own
// index. What is optional, like a parent or a texture animation, is cleared; an element that
// cannot do without the index is dropped whole.
TEST(ModelCheck, BrokenIndicesAreRepairedOrDropped) {
    const std::vector<BreakCase> cases{
        {"parent not an earlier node", [](ModelAsset& m) { m.nodes[1].parent = 1; },
         [](const ModelAsset& m) { return !m.nodes[1].parent.has_value(); }},
        {"parent past the end", [](ModelAsset& m) { m.nodes[2].parent = 900; },
         [](const ModelAsset& m) { return !m.nodes[2].parent.has_value(); }},
        {"geoset material", [](ModelAsset& m) { m.geosets[0].material = 1; },
         [](const ModelAsset& m) { return m.geosets.empty(); }},
        {"geoset vertex index", [](ModelAsset& m) { m.geosets[0].indices[4] = 6; },
         [](const ModelAsset& m) { return m.geosets.empty(); }},
        {"geoset partial triangle", [](ModelAsset& m) { m.geosets[0].indices.pop_back(); },
         [](const ModelAsset& m) { return m.geosets.empty(); }},
        {"geoset joint", [](ModelAsset& m) { m.geosets[0].joints[5][3] = 3; },
         [](const ModelAsset& m) { return m.geosets.empty(); }},
        {"geoset normals", [](ModelAsset& m) { m.geosets[0].normals.pop_back(); },
         [](const ModelAsset& m) { return m.geosets.empty(); }},
        {"geoset weights", [](ModelAsset& m) { m.geosets[0].weights.push_back({}); },
         [](const ModelAsset& m) { return m.geosets.empty(); }},
        {"geoset uv set", [](ModelAsset& m) { m.geosets[0].uv_sets.push_back({}); },
         [](const ModelAsset& m) { return m.geosets.empty(); }},
        {"sequence extents", [](ModelAsset& m) { m.geosets[0].sequence_extents.push_back({}); },
         [](const ModelAsset& m) {
             // A wrong number of extents costs the geoset just that list, not its triangles.
             return m.geosets.size() == 1 && m.geosets[0].sequence_extents.empty();
         }},
        {"layer texture animation",
         [](ModelAsset& m) { m.materials[0].layers[0].texture_animation = 1; },
         [](const ModelAsset& m) {
             return !m.materials[0].layers[0].texture_animation.has_value();
         }},
        {"layer texture keeps the fallback",
         [](ModelAsset& m) { m.materials[0].layers[0].texture = 2; },
         [](const ModelAsset& m) {
             // The bad texture index is reported but stays in place, so a second check would warn
             // again. That is why the loop below leaves this case out of its repeat check.
             return m.materials[0].layers[0].texture == 2 && m.geosets.size() == 1;
         }},
        {"attachment node", [](ModelAsset& m) { m.attachments[0].node = 3; },
         [](const ModelAsset& m) { return m.attachments.empty(); }},
        {"event node", [](ModelAsset& m) { m.events[0].node = 3; },
         [](const ModelAsset& m) { return m.events.empty(); }},
        {"event global sequence", [](ModelAsset& m) { m.events[0].global_sequence = 0; },
         [](const ModelAsset& m) { return m.events.empty(); }},
        {"splat texture", [](ModelAsset& m) { std::get<Splat>(m.events[0].effect).texture = 2; },
         [](const ModelAsset& m) {
             // The event keeps its name and place in the list; its effect alone is replaced.
             return m.events.size() == 1 && m.events[0].name == "FPT1" &&
                    std::holds_alternative<event_effect::NoEffect>(m.events[0].effect);
         }},
        {"particle emitter node", [](ModelAsset& m) { m.particle_emitters[0].node = 3; },
         [](const ModelAsset& m) { return m.particle_emitters.empty(); }},
        {"particle emitter texture", [](ModelAsset& m) { m.particle_emitters[0].texture = 2; },
         [](const ModelAsset& m) { return m.particle_emitters.empty(); }},
        {"ribbon emitter node", [](ModelAsset& m) { m.ribbon_emitters[0].node = 3; },
         [](const ModelAsset& m) { return m.ribbon_emitters.empty(); }},
        {"ribbon emitter material", [](ModelAsset& m) { m.ribbon_emitters[0].material = 1; },
         [](const ModelAsset& m) { return m.ribbon_emitters.empty(); }},
    };
    for (const BreakCase& c : cases) {
        ModelAsset model = sound_model();
        c.breaks(model);
        const std::vector<std::string> warnings = check_model(model);
        // One break must give exactly one warning, without follow-up reports. It is an ASSERT
        // because the next line reads warnings[0].
        ASSERT_EQ(warnings.size(), 1U) << c.name;
        // Searching backwards from position 0 can match at the very start alone, so this tests the
        // prefix without scanning the rest.
        EXPECT_EQ(warnings[0].rfind("model \"Synthetic\": ", 0), 0U) << warnings[0];
        EXPECT_TRUE(c.repaired(model)) << c.name;
        // Once repaired, a second check finds nothing more to change (the fallback texture aside).
        if (std::string_view(c.name) != "layer texture keeps the fallback") {
            EXPECT_TRUE(check_model(model).empty()) << c.name;
        }
    }
}

TEST(ModelCheck, ModelLoaderReportsWarnings) {
    ModelAsset model = sound_model();
    model.attachments[0].node = 40;
    // A bad node index does not make decoding fail: the result has a value, with the attachment
    // removed and the reason in its warnings.
    const auto checked = decode_model_asset(write_model_file(model));
    ASSERT_TRUE(checked.has_value());
    ASSERT_EQ(checked->warnings.size(), 1U);
    EXPECT_EQ(
        checked->warnings[0],
        "model \"Synthetic\": attachment 0 dropped: node 40 is past the end (3 in the model)");
    EXPECT_TRUE(checked->model.attachments.empty());
}

}  // namespace
}  // namespace vornhall::wc3
