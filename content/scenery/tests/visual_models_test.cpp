/*
 * Fills a Visuals with model names in its different places and compares what visual_model_paths
 * collects from it. The small builders set nothing but the model, so the remaining members keep
 * their defaults and the expected list can be traced back to the names written here.
 */
#include "content/scenery/visual_models.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::content::scenery {
namespace {

namespace v = visuals;

v::Effect effect(std::string model) {
    v::Effect e;
    e.model = std::move(model);
    return e;
}

v::Missile missile(std::string model) {
    v::Missile m;
    m.model = std::move(model);
    return m;
}

v::CheckedGroundLook ground(std::string model) {
    v::CheckedGroundLook look;
    look.model = std::move(model);
    return look;
}

TEST(VisualModelPaths, NamesEveryModelOfTheLooksAsOftenAsNamed) {
    v::Visuals looks;
    looks.thrown_trap = ground("thrown.mdx");
    looks.traps[3] =
        v::TrapLook{ground("trap.mdx"), {effect("sprung0.mdx"), effect("sprung1.mdx")}};
    looks.classes[1].shot = missile("class_shot.mdx");
    looks.classes[2];  // no shot
    looks.pets[4].shot = missile("pet_shot.mdx");

    v::SpellLook bolt;
    bolt.casting = {effect("casting.mdx")};
    bolt.launch = {effect("launch.mdx")};
    bolt.impact = {effect("shared.mdx")};
    bolt.missile = missile("missile.mdx");
    bolt.channel = v::channel_look::Bolts{missile("bolt.mdx")};
    bolt.rider = ground("rider.mdx");
    // An icon is a texture and not a model, so icon.dds is absent from the expected list, as is
    // the decal of area 7.
    bolt.icon = "icon.dds";
    looks.spells[10] = bolt;
    v::SpellLook beam;
    // The same model is named by both spells, and shared.mdx is expected twice: repeats are not
    // merged.
    beam.impact = {effect("shared.mdx")};
    // A beam channel adds no path, unlike the bolts of the spell above.
    beam.channel = v::channel_look::Beam{v::Beam{}};
    looks.spells[11] = beam;

    v::AuraVisuals aura;
    aura.lasting = {effect("lasting.mdx")};
    aura.applied = {effect("applied.mdx")};
    aura.removed = {effect("removed.mdx")};
    aura.hits = {effect("hit.mdx")};
    looks.auras[5] = aura;
    looks.areas[6].model = ground("area.mdx");
    looks.areas[7].decal = "decal.dds";

    // The paths are views into the strings held by looks, so looks has to stay alive and unchanged
    // while they are used.
    std::vector<std::string_view> paths = visual_model_paths(looks);
    // Sorting keeps the comparison from depending on the order in which the looks are visited.
    std::ranges::sort(paths);
    EXPECT_EQ(paths, (std::vector<std::string_view>{
                         "applied.mdx", "area.mdx", "bolt.mdx", "casting.mdx", "class_shot.mdx",
                         "lasting.mdx", "launch.mdx", "missile.mdx", "pet_shot.mdx", "removed.mdx",
                         "shared.mdx", "shared.mdx", "sprung0.mdx", "sprung1.mdx", "thrown.mdx",
                         "trap.mdx"}));
    // Borrowed, not copied.
    EXPECT_EQ(visual_model_paths(looks).front().data(), looks.thrown_trap->model.data());
    // With no looks at all the result is an empty list.
    EXPECT_TRUE(visual_model_paths(v::Visuals{}).empty());
}

}  // namespace
}  // namespace vornhall::content::scenery
