// The descriptions over the built-in content: every aura describes, and known auras read as
// the players see them.

#include <string>

#include <gtest/gtest.h>

#include "content/describe/aura.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::content::describe {
namespace {

const Pack& builtin_pack() {
    static const Pack pack = [] {
        std::expected<Pack, ContentError> built = assemble_builtin_content();
        if (!built) {
            ADD_FAILURE() << fmt_content_error(built.error());
            return Pack{};
        }
        return std::move(*built);
    }();
    return pack;
}

std::string body_of(std::string_view name) {
    const std::optional<AuraId> id = find_aura_by_name(builtin_pack(), name);
    if (!id) {
        ADD_FAILURE() << "no aura " << name;
        return {};
    }
    return describe_aura(builtin_pack(), *id)->body;
}

TEST(BuiltinAuras, EveryAuraDescribesWithoutAnUnfilledSlot) {
    const Pack& pack = builtin_pack();
    ASSERT_FALSE(pack.auras.empty());
    for (std::size_t id = 0; id < pack.auras.size(); ++id) {
        const std::optional<AuraDescription> text = describe_aura(pack, static_cast<AuraId>(id));
        ASSERT_TRUE(text) << pack.auras[id].id;
        EXPECT_EQ(text->title, pack.auras[id].name);
        for (const std::string_view left : {"{}", "{", "}", "nan", "inf"}) {
            EXPECT_EQ(text->body.find(left), std::string::npos)
                << pack.auras[id].id << ": " << text->body;
        }
    }
}

TEST(BuiltinAuras, KnownAurasReadAsPlayersSeeThem) {
    EXPECT_EQ(body_of("mage.polymorph"),
              "Polymorphed and healed for 200 every 1 sec. Any damage breaks the effect. Cannot "
              "attack or cast spells. Regenerating health.");
    EXPECT_EQ(body_of("mage.frost_nova"),
              "Rooted and frozen. Breaks after 300 damage. Frozen in place.");
}

}  // namespace
}  // namespace vornhall::content::describe
