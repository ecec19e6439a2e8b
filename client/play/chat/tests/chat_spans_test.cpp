// A chat line as coloured spans (prefixes, titles, links and broken links, notices and
// emotes), and the link spans in the window: a click opens and closes the inspect window on
// the linked build, hovering underlines, and a right click goes on to the line.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/chat/tests/chat_fixture.hpp"

namespace vornhall::play {
namespace {
namespace chat_spans_test {

using namespace ecs;
using protocol::ChatChannel;
using test::chat_line;

/// The spans' texts and colours, as one comparable list.
struct Shown {
    std::string text;
    ui::Color colour;
    // Left out of an expected value, this means plain text, so a span that unexpectedly carries a
    // link fails the match.
    bool is_link = false;
    bool operator==(const Shown&) const = default;
};
// Keeps only whether a span has a link, not what the link holds, so an expected list can be
// written without building a link value. Tests that care about the contents read the span itself.
std::vector<Shown> shown(const std::vector<LineSpan>& spans) {
    std::vector<Shown> out;
    for (const LineSpan& span : spans) {
        out.push_back(Shown{span.text, span.colour, span.link.has_value()});
    }
    return out;
}

TEST(LineSpans, EachKindHasItsPrefixAndColour) {
    struct Case {
        ChatChannel channel;
        std::string prefix;
        ui::Color colour;
    };
    const std::vector<Case> cases = {
        {ChatChannel::Lobby, "[Lobby] Ann", line_colors::lobby},
        {ChatChannel::Team, "[Team] Ann", line_colors::group},
        {ChatChannel::Party, "[Party] Ann", line_colors::group},
        {ChatChannel::Announcement, "[GM] Ann", line_colors::gm},
        {ChatChannel::Spectators, "[Spectators] Ann", line_colors::spectators},
        {ChatChannel::WhisperFrom, "Ann whispers", line_colors::whisper},
        {ChatChannel::WhisperTo, "To Ann", line_colors::whisper},
    };
    for (const Case& c : cases) {
        // Without a title the line splits into three spans. The party case gives "[Party] Ann", ":
        // " and "hi", all in the channel's one colour.
        EXPECT_EQ(shown(line_spans(chat_line(c.channel, "Ann", "hi"), test::chat_pack())),
                  (std::vector<Shown>{{c.prefix, c.colour}, {": ", c.colour}, {"hi", c.colour}}))
            << c.prefix << ": exactly two spans before the message without a title";
    }
}

TEST(LineSpans, NoticesAndEmotesAreTheirWholeTextWithLinksUnread) {
    const std::string link = test::link_of(test::warrior(1));
    struct Case {
        ChatChannel channel;
        ui::Color colour;
    };
    for (const Case& c : {Case{ChatChannel::Notice, line_colors::notice},
                          Case{ChatChannel::Notice2, line_colors::notice},
                          Case{ChatChannel::Plain, line_colors::emote}}) {
        // The expected list has a single span, so neither the sender nor a separator is added, and
        // the link's code stays in the text as it was sent. The link flag left at false makes the
        // match fail if the code is read as a link.
        EXPECT_EQ(shown(line_spans(chat_line(c.channel, "Ann", "see " + link), test::chat_pack())),
                  (std::vector<Shown>{{"see " + link, c.colour}}));
    }
}

TEST(LineSpans, ATitleAndLinksFollowThePrefix) {
    protocol::ChatLine line =
        chat_line(ChatChannel::Party, "Ann",
                  "try " + test::link_of(test::warrior(1)) + " or " + test::broken_link() + " now");
    // The title's colour is given in bytes and shown as fractions of 255, so 255, 0, 51 has to
    // come out as 1.0, 0.0, 0.2.
    line.title = protocol::Title{"Champion", {255, 0, 51}};
    const std::vector<LineSpan> spans = line_spans(line, test::chat_pack());
    const ui::Color title = ui::srgba(1.0f, 0.0f, 0.2f, 1.0f);
    // Asserted, since indexes up to 7 are read below. Name, title and separator take three spans,
    // and the two links cut the message into five more.
    ASSERT_EQ(spans.size(), 8u);
    const std::vector<Shown> plain = shown(spans);
    EXPECT_EQ(plain[0], (Shown{"[Party] Ann", line_colors::group}));
    EXPECT_EQ(plain[1], (Shown{" <Champion>", title}));
    EXPECT_EQ(plain[2], (Shown{": ", line_colors::group}));
    EXPECT_EQ(plain[3], (Shown{"try ", line_colors::group}));
    EXPECT_EQ(plain[4].text, test::warrior_label(1));
    EXPECT_TRUE(plain[4].is_link);
    EXPECT_EQ(plain[5], (Shown{" or ", line_colors::group}));
    // A link that cannot be read keeps its place in the line as a fixed label, but the span has no
    // link value, so it counts as plain text.
    EXPECT_EQ(plain[6], (Shown{"[Broken build link]", line_colors::broken_link}));
    EXPECT_EQ(plain[7], (Shown{" now", line_colors::group}));
    // The poster is taken from the line's sender, not from the link's code.
    EXPECT_EQ(spans[4].link->poster, std::optional<std::string>("Ann"));
    EXPECT_EQ(spans[4].link->build.class_id, 0);
}

TEST(LineSpans, AWhisperSentHasNoPosterForItsLinks) {
    // On a whisper sent, the line's name is the receiver, so Bo must not be taken for the one who
    // posted the build.
    const std::vector<LineSpan> spans =
        line_spans(chat_line(ChatChannel::WhisperTo, "Bo", test::link_of(test::warrior(0))),
                   test::chat_pack());
    // The link is the whole message, so it comes straight after the name and the separator, with
    // no empty text span around it.
    ASSERT_EQ(spans.size(), 3u);
    ASSERT_TRUE(spans[2].link.has_value());
    EXPECT_EQ(spans[2].link->poster, std::nullopt);
}

// Puts a real line into the window and works out where its link was drawn, so most tests go
// through the pointer and the layout rather than calling the link's handler.
class ChatLinks : public test::ChatWorld {
protected:
    void SetUp() override { start_in_town(); }
    /// Shows one line and gives its link span (null without one).
    Entity show_link_line(ChatChannel channel, std::string sender) {
        // Words stand on both sides of the link, so the line holds glyphs that are not the link's
        // and middle_of has to tell them apart.
        from_server(chat_line(channel, std::move(sender),
                              "look " + test::link_of(test::warrior(1)) + " here"));
        frame();
        frame();
        // The first match is enough, because the line sent above carries one link. The tests
        // assert on the null result before they use it.
        for (auto [entity, link] : world().query<Entity, const LinkSpan&>()) {
            (void)link;
            return entity;
        }
        return Entity::null();
    }
    /// A point on the middle glyph of a span on screen.
    glm::vec2 middle_of(Entity span) {
        // A span has no layout of its own here: the glyphs and the box belong to the parent line,
        // which lays out its spans together.
        const Entity line = world().get<Parent>(span)->entity;
        const ui::TextLayoutInfo& info = *world().get<ui::TextLayoutInfo>(line);
        const ui::ComputedNode& node = computed(line);
        std::vector<ui::PositionedGlyph> glyphs;
        for (const ui::PositionedGlyph& glyph : info.glyphs) {
            // A glyph names its section by index, and the section list gives the span entity it
            // came from. The index is checked before it is used.
            if (glyph.section < info.sections.size() && info.sections[glyph.section] == span) {
                glyphs.push_back(glyph);
            }
        }
        if (glyphs.empty()) {
            // ASSERT macros need a function that returns void, so the failure is only recorded and
            // the test goes on with a dummy point.
            ADD_FAILURE() << "the span was not laid out";
            return glm::vec2(0.0f);
        }
        const ui::PositionedGlyph& middle = glyphs[glyphs.size() / 2];
        // Glyph positions count from inside the border and padding, so both are added to the box's
        // corner. The last term moves from the pen position into the glyph's body: at size 20 it
        // is 3 px right and 6 px up.
        return node.top_left() +
               glm::vec2(node.border.left + node.padding.left, node.border.top + node.padding.top) +
               middle.pen + glm::vec2(middle.size * 0.15f, -middle.size * 0.3f);
    }
    Inspecting& inspecting() { return res<Inspecting>(); }
};

TEST_F(ChatLinks, ALinkClickedTwiceOpensThenClosesTheInspectWindow) {
    const Entity link = show_link_line(ChatChannel::Lobby, "Ann");
    ASSERT_FALSE(link.is_null());
    // A server inspection is made to look under way, so that opening the link has something to
    // drop.
    inspecting().pending = 7;
    click_at(middle_of(link));
    ASSERT_TRUE(inspecting().shown.has_value());
    EXPECT_EQ(inspecting().shown->subject, BuildSubject{build_subject::Linked{std::string("Ann")}});
    ASSERT_TRUE(inspecting().shown->build.has_value());
    EXPECT_EQ(inspecting().shown->build->spec, 1);
    EXPECT_NE(inspecting().shown->resolved, nullptr);
    EXPECT_EQ(inspecting().pending, std::nullopt) << "a server inspection is dropped";
    EXPECT_EQ(res<ChatMenu>().pending, std::nullopt) << "the click stops at the link";

    // The same link again, while its build is shown, closes the window instead of opening it anew.
    click_at(middle_of(link));
    EXPECT_FALSE(inspecting().shown.has_value());
}

TEST_F(ChatLinks, AWhisperSentOpensTheBuildWithoutAPoster) {
    const Entity link = show_link_line(ChatChannel::WhisperTo, "Bo");
    ASSERT_FALSE(link.is_null());
    click_at(middle_of(link));
    ASSERT_TRUE(inspecting().shown.has_value());
    EXPECT_EQ(inspecting().shown->subject, BuildSubject{build_subject::Linked{}});
}

TEST_F(ChatLinks, HoveringUnderlinesAndARightClickReachesTheLine) {
    const Entity link = show_link_line(ChatChannel::WhisperFrom, "Cy");
    ASSERT_FALSE(link.is_null());
    EXPECT_FALSE(world().has<ui::Underline>(link));
    send(input::CursorMoved{middle_of(link)});
    frame();
    frame();
    EXPECT_TRUE(world().has<ui::Underline>(link));
    // This point lies far to the right of the window in the bottom left corner, so the pointer
    // leaves the link and the underline has to be removed.
    send(input::CursorMoved{glm::vec2(1200.0f, 80.0f)});
    frame();
    frame();
    EXPECT_FALSE(world().has<ui::Underline>(link));

    // The link acts on the primary button only. The right click passes through it, and the line
    // then takes the sender's name for its menu.
    click_at(middle_of(link), input::mouse_buttons::right);
    EXPECT_FALSE(inspecting().shown.has_value());
    EXPECT_EQ(res<ChatMenu>().pending, std::optional<std::string>("Cy"))
        << "the line's own menu hears the right click";
}

TEST_F(ChatLinks, OutsideTheWorldALinkOpensNothing) {
    const Entity link = show_link_line(ChatChannel::Lobby, "Ann");
    ASSERT_FALSE(link.is_null());
    // NOTE: the observer is triggered by hand: leaving the world removes the window.
    world().resource<State<AppState>>() = State<AppState>(AppState::Lobby);
    // The click goes straight to the link's observers, with no frame run after the state was
    // overwritten, so the link entity still exists when they check the state.
    world().trigger_target(ui::Pointer<ui::Click>{{}, ui::Click{ui::PointerButton::Primary}}, link);
    EXPECT_FALSE(inspecting().shown.has_value());
}

}  // namespace chat_spans_test
}  // namespace
}  // namespace vornhall::play
