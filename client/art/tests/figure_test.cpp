/*
 * Builds figures and props in memory and checks the parts a client looks up by name or kind:
 * sequences, attachment points, footprint events, bones and material layers. Most tests first send
 * the model through round_trip, so they judge what survives the file format and not only what the
 * builder made. Names are the link between the parts, with sequence() finding a stretch of the
 * timeline that events and tracks are then measured against. The last two tests go beyond the
 * plain figure to the variants and props.
 */
#include "client/art/figure.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/art/props.hpp"
#include "client/wc3/animation/sample.hpp"
#include "client/wc3/format/model_check.hpp"
#include "client/wc3/format/model_file.hpp"

namespace vornhall::art {
namespace {

/// Writes a model and reads it back, as the client will see it.
wc3::ModelAsset round_trip(const wc3::ModelAsset& model) {
    auto read = wc3::read_model_file(wc3::write_model_file(model));
    // This is an EXPECT because a fatal assertion cannot be used in a function that returns a
    // value. After a failed read the caller gets an empty model, and its own lookups fail in turn.
    EXPECT_TRUE(read.has_value());
    return read.value_or(wc3::ModelAsset{});
}

// Gives the first sequence with exactly this name, or null. The pointer leads into the model's own
// list, so the model has to outlive it and must not be a temporary.
const wc3::Sequence* sequence(const wc3::ModelAsset& model, std::string_view name) {
    for (const wc3::Sequence& s : model.sequences) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST(Figure, CarriesTheNamedSequencesWithTheirLoopingAndWalkSpeed) {
    const wc3::ModelAsset figure = round_trip(build_figure("figure", {}));
    struct Case {
        std::string_view name;
        bool looping;
    };
    const Case cases[] = {{"Stand", true},         {"Stand 2", true},
                          {"Stand Ready", true},   {"Stand Alternate", true},
                          {"Stand Channel", true}, {"Stand Victory", true},
                          {"Walk", true},          {"Walk Alternate", true},
                          {"Attack", false},       {"Spell", false},
                          {"Death", false},        {"Birth", false}};
    for (const Case& c : cases) {
        const wc3::Sequence* s = sequence(figure, c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->looping, c.looping) << c.name;
        EXPECT_LT(s->start, s->end) << c.name;
        // This holds both ways: the two walks must have a speed above zero, and the other
        // sequences must not.
        EXPECT_EQ(s->move_speed > 0.0F, c.name.starts_with("Walk")) << c.name;
    }
    // Sequences own disjoint stretches of the one timeline, in order.
    for (std::size_t i = 1; i < figure.sequences.size(); ++i) {
        // The comparison is strict: after a sequence ending at 1000 the next starts at 1001 or
        // later, so no time belongs to two sequences.
        EXPECT_GT(figure.sequences[i].start, figure.sequences[i - 1].end);
    }
}

TEST(Figure, HasTheSixAttachmentPointsOnNodesOfThoseNames) {
    const wc3::ModelAsset figure = round_trip(build_figure("figure", {}));
    std::vector<std::string> names;
    for (const wc3::Attachment& point : figure.attachments) {
        ASSERT_LT(point.node, figure.nodes.size());
        names.push_back(figure.nodes[point.node].name);
    }
    // Whole lists are compared, so the order and the number of points count as well as their
    // names.
    EXPECT_EQ(names,
              std::vector<std::string>(figure_attachments.begin(), figure_attachments.end()));
}

TEST(Figure, PutsFootprintEventsOnItsTwoLowestFeetWithinEachWalk) {
    const wc3::ModelAsset figure = round_trip(build_figure("figure", {}));
    // The feet: skeleton nodes named as feet, the lowest of the skeleton below its root.
    std::vector<std::size_t> feet;
    for (std::size_t i = 0; i < figure.nodes.size(); ++i) {
        const wc3::Node& node = figure.nodes[i];
        if (node.kind == wc3::NodeKind::Bone &&
            lower(node.name).find("foot") != std::string::npos) {
            feet.push_back(i);
        }
    }
    // Exactly two are needed, since feet[0] and feet[1] are read further down.
    ASSERT_EQ(feet.size(), 2U);
    for (const std::size_t foot : feet) {
        for (const wc3::Node& node : figure.nodes) {
            // The root, which has no parent, is left out because it may lie as low as the feet or
            // lower.
            if (node.kind == wc3::NodeKind::Bone && node.parent) {
                EXPECT_LE(figure.nodes[foot].pivot[2], node.pivot[2]) << node.name;
            }
        }
    }
    const wc3::Sequence* walk = sequence(figure, "Walk");
    ASSERT_NE(walk, nullptr);
    for (const std::string_view name : {"FPT1L", "FPT1R"}) {
        const auto event = std::find_if(figure.events.begin(), figure.events.end(),
                                        [&](const wc3::EventObject& e) { return e.name == name; });
        ASSERT_NE(event, figure.events.end()) << name;
        // Without a global sequence the event's times lie on the model's timeline, which is what
        // lets them be compared with the walk's start and end.
        EXPECT_FALSE(event->global_sequence.has_value());
        // A footprint leaves a decal: the event is a splat.
        EXPECT_TRUE(std::holds_alternative<wc3::Splat>(event->effect));
        const bool in_walk = std::any_of(event->times.begin(), event->times.end(), [&](auto t) {
            return t >= walk->start && t <= walk->end;
        });
        EXPECT_TRUE(in_walk) << name;
        // The event sits where its foot is, left on the left (+Y) and right on the right.
        const wc3::Vec3 pivot = figure.nodes[event->node].pivot;
        // The feet were gathered in node order, so this relies on the left foot coming before the
        // right one in the skeleton.
        const std::size_t foot = name.ends_with("L") ? feet[0] : feet[1];
        EXPECT_EQ(pivot[1], figure.nodes[foot].pivot[1]) << name;
    }
}

TEST(Figure, FeetSwingAndLiftThroughTheWalk) {
    const wc3::ModelAsset figure = round_trip(build_figure("figure", {}));
    const wc3::Sequence* walk = sequence(figure, "Walk");
    ASSERT_NE(walk, nullptr);
    // The left leg swings from back to front over half a cycle, and the foot lifts between.
    const wc3::Node& leg = figure.nodes[8];
    const wc3::Node& foot = figure.nodes[9];
    ASSERT_EQ(leg.name, "Bone_Leg_Left");
    ASSERT_TRUE(leg.rotation && foot.translation);
    // Turns an offset into the walk into a time on the whole timeline, and passes the walk's
    // bounds along with it.
    const auto at = [&](std::uint32_t offset) {
        return wc3::SampleTime{{}, 0, walk->start + offset, walk->start, walk->end};
    };
    const wc3::Quat back = wc3::sample_quat_track(*leg.rotation, at(0));
    const wc3::Quat front = wc3::sample_quat_track(*leg.rotation, at(500));
    // The sign of the Y part tells the direction of the swing: positive with the leg back,
    // negative with it forward.
    EXPECT_GT(back[1], 0.1F);
    EXPECT_LT(front[1], -0.1F);
    EXPECT_GT(wc3::sample_vec3_track(*foot.translation, at(250), {})[2], 4.0F);
    // Offset 250 is the middle of the forward swing, with the foot raised; 750 is half a cycle
    // later, when the foot must be exactly on the ground.
    EXPECT_EQ(wc3::sample_vec3_track(*foot.translation, at(750), {})[2], 0.0F);
}

TEST(Figure, MarksItsUpperBodyByAChestNodeWithAHeadBelowIt) {
    const wc3::ModelAsset figure = round_trip(build_figure("figure", {}));
    // Finds the first bone or helper whose name contains the word in any case. Nodes of other
    // kinds are passed over even if their names match.
    const auto skeleton_named = [&](std::string_view word) {
        return std::find_if(figure.nodes.begin(), figure.nodes.end(), [&](const wc3::Node& n) {
            return (n.kind == wc3::NodeKind::Bone || n.kind == wc3::NodeKind::Helper) &&
                   lower(n.name).find(word) != std::string::npos;
        });
    };
    const auto chest = skeleton_named("chest");
    const auto head = skeleton_named("head");
    ASSERT_NE(chest, figure.nodes.end());
    ASSERT_NE(head, figure.nodes.end());
    // The iterator's distance from the start is the chest's node index. The head must be its
    // direct child, and a head without a parent fails too.
    EXPECT_EQ(head->parent, static_cast<std::uint16_t>(chest - figure.nodes.begin()));
}

TEST(Figure, HasTeamColourAndTeamGlowLayersWithTheGlowOnTheGround) {
    const wc3::ModelAsset figure = round_trip(build_figure("figure", {}));
    bool team_color = false;
    bool glow = false;
    bool additive = false;
    for (const wc3::Geoset& geoset : figure.geosets) {
        for (const wc3::Layer& layer : figure.materials.at(geoset.material).layers) {
            // The pointer is null when the layer's texture is not a replaceable one, and such a
            // layer can then count only by its filter mode.
            const auto* replaceable = std::get_if<wc3::texture_source::Replaceable>(
                &figure.textures.at(layer.texture).source);
            if (replaceable && replaceable->id == 1) {
                team_color = true;
            } else if (replaceable && replaceable->id == 2) {
                glow = true;
                for (const wc3::Vec3& p : geoset.positions) {
                    EXPECT_LE(p[2], 20.0F);
                }
            } else if (layer.filter_mode == wc3::FilterMode::Additive) {
                // Reached only by layers that are neither team colour nor team glow, so a glow
                // drawn additively does not satisfy this check.
                additive = true;
            }
        }
    }
    EXPECT_TRUE(team_color);
    EXPECT_TRUE(glow);
    EXPECT_TRUE(additive);
    ASSERT_EQ(figure.particle_emitters.size(), 1U);
    ASSERT_EQ(figure.ribbon_emitters.size(), 1U);
}

TEST(Figure, EveryVariantAndPropPassesTheModelChecksUnchanged) {
    std::vector<wc3::ModelAsset> models;
    // The braced list compiles only while the four functions return the same type.
    for (const auto variants :
         {class_figures(), pet_figures(), critter_figures(), town_figures()}) {
        for (const FigureVariant& v : variants) {
            models.push_back(build_figure(std::string(v.name), v.shape));
        }
    }
    for (const PropKind kind : all_props()) {
        models.push_back(build_prop(std::string(prop_word(kind)), kind));
    }
    for (const wc3::ModelAsset& model : models) {
        wc3::ModelAsset read = round_trip(model);
        // Equality is exact, so each number the builder writes must survive the file format
        // without rounding.
        EXPECT_EQ(read, model) << model.name;
        // Comparing with an empty list, where empty() would do, makes a failure print the
        // complaints themselves.
        EXPECT_EQ(wc3::check_model(read), std::vector<std::string>{}) << model.name;
        EXPECT_FALSE(model.geosets.empty()) << model.name;
        EXPECT_NE(sequence(model, "Stand"), nullptr) << model.name;
    }
    EXPECT_EQ(town_figures().size(), 7U);
}

TEST(Figure, VariantsDifferInSizeOnly) {
    // The picks go by position: the first critter has to stay shorter than the third pet. Node and
    // sequence counts must match, since a shape may change measurements but not the make-up of the
    // skeleton.
    const wc3::ModelAsset small = build_figure("small", critter_figures()[0].shape);
    const wc3::ModelAsset tall = build_figure("tall", pet_figures()[2].shape);
    EXPECT_LT(small.extent.max[2], tall.extent.max[2]);
    EXPECT_EQ(small.nodes.size(), tall.nodes.size());
    EXPECT_EQ(small.sequences.size(), tall.sequences.size());
}

}  // namespace
}  // namespace vornhall::art
