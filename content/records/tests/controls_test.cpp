/*
 * Checks that lists of control kinds keep their written order and repeats, that malformed lists
 * are refused with a position, and that the names in control_names stand in the same order as the
 * Control values.
 */
#include "content/records/controls.hpp"

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::error_of;

TEST(Control, ReadsListsInWrittenOrder) {
    struct Case {
        const char* text;
        std::vector<Control> expected;
    };
    // Nothing is sorted or merged, so `[Stun, Stun]` gives two entries.
    const Case cases[] = {
        {"[]", {}},
        {"[Stun,]", {Control::Stun}},
        {"[Stun, Stun]", {Control::Stun, Control::Stun}},
        {"[Stun, Incapacitate, Disorient, Fear, Horror]",
         {Control::Stun, Control::Incapacitate, Control::Disorient, Control::Fear,
          Control::Horror}},
        {"[ // a comment\n Root ,Silence\n]", {Control::Root, Control::Silence}},
    };
    for (const Case& c : cases) {
        const ron::Result<std::vector<Control>> read =
            read_content_text<std::vector<Control>>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << error_of(read);
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

TEST(Control, RefusesMalformedKinds) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Names are case-sensitive, and a single kind without square brackets is not taken as a list
    // of one.
    const Case cases[] = {
        {"[stun]",
         "1:2: unknown variant `stun` in `Control`, expected one of `Stun`, `Incapacitate`, "
         "`Fear`, `Root`, "
         "`Silence`, `Disorient`, `Horror`"},
        {"[Stun Fear]", "1:7: Expected comma, found `Fear`"},
        {"Stun", "1:1: Expected opening `[`, found `Stun`"},
        {"[Stun", "1:6: Expected closing `]`, found end of text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(read_content_text<std::vector<Control>>(c.text)), c.error) << c.text;
    }
}

TEST(Control, ReadsOneKindByItsPlace) {
    for (std::size_t i = 0; i < std::size(control_names); ++i) {
        // The array index is cast straight to the enum, so this holds only while Control counts up
        // from 0 in the order of its names. Moving a name without moving its value would fail
        // here.
        ron::Reader reader(control_names[i]);
        EXPECT_EQ(read_control(reader).value(), static_cast<Control>(i));
    }
    ron::Reader list("[Fear, Root]");
    EXPECT_EQ(read_control_list(list).value(),
              (std::vector<Control>{Control::Fear, Control::Root}));
}

}  // namespace
}  // namespace vornhall::content
