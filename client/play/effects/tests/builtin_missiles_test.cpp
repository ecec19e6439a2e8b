// The built-in content's missiles against the missiles' 5 s life: every spell and every
// shooting class or pet whose look flies a missile covers its longest reach well within it.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "content/builtin/builtin_texts.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/visuals.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::fx {
namespace {

/// Seconds a missile may take to its target at most: half its life.
constexpr float longest_flight = 2.5f;

TEST(BuiltinMissiles, EveryMissileReachesItsRangeWellWithinItsLife) {
    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    ASSERT_NE(pack, nullptr);
    auto looks = content::visuals::parse_visuals(content::builtin_visuals_text(), *pack);
    ASSERT_TRUE(looks.has_value());
    int checked = 0;
    for (const auto& [id, look] : looks->spells) {
        const content::SpellEntry* spell = content::find_spell(*pack, id);
        ASSERT_NE(spell, nullptr);
        if (!look.missile || !spell->projectile_speed || !std::isfinite(spell->range)) {
            continue;
        }
        EXPECT_LT(spell->range / *spell->projectile_speed, longest_flight) << spell->id;
        ++checked;
    }
    for (const auto& [id, look] : looks->classes) {
        const content::ClassEntry* hero = content::find_class(*pack, id);
        ASSERT_NE(hero, nullptr);
        if (!look.shot || !hero->auto_attack || !hero->auto_attack->projectile_speed) {
            continue;
        }
        EXPECT_LT(hero->auto_attack->range / *hero->auto_attack->projectile_speed, longest_flight)
            << hero->id;
    }
    EXPECT_GT(checked, 0) << "the built-in spells fly missiles";
}

}  // namespace
}  // namespace vornhall::play::fx
