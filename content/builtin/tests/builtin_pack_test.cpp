// The whole pack builder over the built-in texts: every record of the class files written so
// far goes through the same checks, in the same order, as when the program starts.

#include <gtest/gtest.h>

#include "content/builtin/builtin_texts.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/pack/build.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content {
namespace {

TEST(BuiltinPack, BuildsFromTheBuiltInTexts) {
    const PackSources sources{
        .rules = builtin_rules_text(),
        .maps = builtin_map_texts(),
        .classes = builtin_class_files(),
        .fish = fishing::builtin_fish_text(),
    };
    const auto pack = build_pack(sources);
    ASSERT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    EXPECT_EQ(pack->classes.size(), builtin_class_files().size());
    ASSERT_EQ(pack->utilities.size(), 5u);
    for (std::size_t i = 0; i < pack->utilities.size(); ++i) {
        EXPECT_EQ(pack->utilities[i], i);
    }
}

}  // namespace
}  // namespace vornhall::content
