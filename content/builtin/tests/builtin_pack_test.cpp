// The built-in texts through the whole pack builder: every check of the content pack passes
// and the ids come out in the documented order.

#include <gtest/gtest.h>

#include "content/builtin/builtin_texts.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/records/class_file.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content {
namespace {

TEST(BuiltinClasses, BuildIntoAPack) {
    const PackSources sources{builtin_rules_text(), builtin_map_texts(), builtin_class_files(),
                              fishing::builtin_fish_text()};
    const auto pack = build_pack(sources);
    ASSERT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    EXPECT_EQ(pack->classes.size(), builtin_class_files().size());
    ASSERT_EQ(pack->utilities.size(), 5u);
    EXPECT_EQ(find_spell_id(*pack, "zizor.medallion"), SpellId(0));
    EXPECT_EQ(find_aura_by_name(*pack, "zizor.recently_bandaged"), AuraId(0));
    EXPECT_EQ(find_aura_by_name(*pack, "zizor.well_fed_legendary"), AuraId(6));
    // The warrior's auras come right after the seven utility auras.
    const auto warrior = read_class_file(builtin_class_files()[0].bytes);
    ASSERT_TRUE(warrior.has_value());
    EXPECT_EQ(find_aura_by_name(*pack, "warrior." + warrior->auras.front().id), AuraId(7));
}

}  // namespace
}  // namespace vornhall::content
