/*
 * Checks that the class kept for an account is found again as a zero-based position in the offered
 * list. Keeping writes under an e-mail address and the lookup uses the session's address, so the
 * steps build on one another and their order matters.
 */
#include "client/account/kept_hero.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/account/tests/support.hpp"

namespace vornhall::account {
namespace {

TEST(KeptHeroIndex, LooksUpTheAccountsKeptClass) {
    testing::ConfigFolder config;
    const std::vector<std::string> classes = {"Warrior", "Mage", "Priest"};
    Session session;
    session.account.email = "ana@example.com";
    session.account.display_name = "Ana";

    EXPECT_EQ(kept_hero_index(nullptr, classes), std::nullopt);
    EXPECT_EQ(kept_hero_index(&session, classes), std::nullopt);

    keep_selected_hero("ana@example.com", "Mage");
    EXPECT_EQ(kept_hero_index(&session, classes), 1);
    EXPECT_EQ(kept_hero_index(nullptr, classes), std::nullopt);

    // Replaces Mage for the same address; as Bard is not on offer, the lookup gives nothing, not
    // the earlier 1.
    keep_selected_hero("ana@example.com", "Bard");
    EXPECT_EQ(kept_hero_index(&session, classes), std::nullopt);

    // Another account's choice must not leak: Ana would get 2 if it did.
    keep_selected_hero("bo@example.com", "Priest");
    EXPECT_EQ(kept_hero_index(&session, classes), std::nullopt);
}

}  // namespace
}  // namespace vornhall::account
