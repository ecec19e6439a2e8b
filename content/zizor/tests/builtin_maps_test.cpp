#include "content/zizor/builtin_maps.hpp"

#include <gtest/gtest.h>

namespace vornhall::content {
namespace {

TEST(BuiltinMaps, AllEightReadAndPassEveryCheck) {
    auto maps = assemble_builtin_maps();
    ASSERT_TRUE(maps) << fmt_content_error(maps.error());
    EXPECT_EQ(maps->size(), builtin_map_count);
}

}  // namespace
}  // namespace vornhall::content
