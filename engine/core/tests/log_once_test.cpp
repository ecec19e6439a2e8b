/*
 * Checks a helper that answers true the first time it is given a key and false after that, until a
 * reset forgets what was told.
 */
#include "engine/core/log_once.hpp"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace vornhall::log {
namespace {

TEST(LogOnce, EachKeyIsFirstOnceUntilReset) {
    Once<std::uint16_t> unknown;
    EXPECT_TRUE(unknown.first(7));
    EXPECT_FALSE(unknown.first(7)) << "told already";
    EXPECT_TRUE(unknown.first(8)) << "another key is told of its own";
    EXPECT_TRUE(unknown.has_told(7));
    // Asking about 9 must not record it, or the size checked next would be 3 and not 2.
    EXPECT_FALSE(unknown.has_told(9));
    EXPECT_EQ(unknown.size(), 2u);
    unknown.reset();
    EXPECT_FALSE(unknown.has_told(7));
    EXPECT_TRUE(unknown.first(7)) << "told again after a reset";
}

TEST(LogOnce, AFaultWithoutAKeyIsFirstOnceUntilReset) {
    Once<> refused;
    EXPECT_FALSE(refused.has_told());
    EXPECT_TRUE(refused.first());
    EXPECT_FALSE(refused.first());
    EXPECT_TRUE(refused.has_told());
    refused.reset();
    EXPECT_TRUE(refused.first());
}

TEST(LogOnce, TextKeysAreToldByValue) {
    Once<std::string> paths;
    EXPECT_TRUE(paths.first("/api/a"));
    // This key is put together at run time, so it equals the first one by content and not by
    // address.
    EXPECT_FALSE(paths.first(std::string("/api/") + "a"));
}

}  // namespace
}  // namespace vornhall::log
