// The input line with simulated keys and its field's text set as a player would type it:
// opening and closing, what blocks it, the kept draft, the history and browsing it, build
// links posted from the build sheet, the channel label, the bow, the tab a sent line leaves
// for, and the ready prompt's Enter, which the line never sees.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"

#include "client/play/chat/tests/chat_fixture.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play {
namespace {
namespace chat_input_test {

using namespace ecs;
using input::KeyCode;
using protocol::ChatChannel;

/// The bows asked for so far (resource of the test).
struct BowCount {
    // Grows over the whole test and is not reset here, so a test compares the count before and
    // after an action.
    std::size_t asked = 0;
};

// Starts in the town with the menu state, the window plugin and the bow counter in place. Its
// helpers work on the input line by keys and by its resources, and some of them run frames
// themselves, so the order and number of calls decide what a test sees.
class ChatInputLine : public test::ChatWorld {
protected:
    void SetUp() override {
        // `start()` calls this hook before it adds the chat's plugin, so it has to be set before
        // `start_in_town()`. The `MakeEmote` message that the counter reads is registered by then.
        before_chat = [](App& made) {
            made.init_resource<toolkit::menu::MenuState>().init_resource<BowCount>();
            made.add_plugins(WindowPlugin{});
            made.add_systems(Update, [](MessageReader<MakeEmote> asked, ResMut<BowCount> count) {
                for (const MakeEmote& bow : asked.read()) {
                    (void)bow;
                    ++count->asked;
                }
            });
        };
        start_in_town();
    }
    // The field exists just while the line is open, so an empty result means closed. More than one
    // field fails the test here, whichever helper asked.
    std::optional<Entity> field() {
        const std::vector<Entity> fields = all_with<ChatInput>();
        EXPECT_LE(fields.size(), 1u);
        return fields.empty() ? std::nullopt : std::optional<Entity>(fields.front());
    }
    bool is_open() { return res<Typing>().is_open; }
    std::string field_text() {
        const std::optional<Entity> at = field();
        // The marker keeps a closed line apart from an open, empty one, and avoids a lookup on no
        // entity.
        return at ? world().get<ui::TextInput>(*at)->value : std::string("<closed>");
    }
    /// Types over the field's text (the line must be open).
    void type(std::string text) {
        const std::optional<Entity> at = field();
        // A failed assertion returns from this helper alone; the calling test carries on with its
        // next step.
        ASSERT_TRUE(at.has_value());
        // Replaces the whole text without key or text events. The frame that follows lets the
        // chat's systems see the new value before the caller presses anything.
        world().get_mut<ui::TextInput>(*at)->value = std::move(text);
        frame();
    }
    // The press is handled in the frame that `tap()` runs, while the release stays queued for the
    // next one. Two calls in a row therefore bring a release and then a fresh press in the second
    // frame.
    void enter() { tap({KeyCode::Enter}); }
    /// Opens the line, types `text` and sends it.
    void say(std::string text) {
        if (!is_open()) {
            enter();
            // Delivers the release of the opening Enter and gives the new field a frame before its
            // text is replaced.
            frame();
        }
        type(std::move(text));
        enter();
    }
    std::string label() {
        // There must be exactly one input row, open or closed; the channel label is the text of
        // its first child.
        const Entity row = only(all_with<InputRow>());
        return world().get<ui::Text>(first_child(row))->value;
    }
    std::vector<std::string> notices() { return test::notice_texts(res<ChatLog>()); }
    std::size_t bows() { return res<BowCount>().asked; }
};

TEST_F(ChatInputLine, EnterOpensTheFocusedFieldAndEscapeKeepsTheDraft) {
    EXPECT_FALSE(is_open());
    enter();
    EXPECT_TRUE(is_open());
    ASSERT_TRUE(field().has_value());
    // The focus is looked at one frame after the field appears, not in the frame of the Enter
    // itself.
    frame();
    EXPECT_EQ(res<ui::InputFocus>().entity, *field());
    EXPECT_EQ(world().get<transform::Visibility>(only(all_with<InputRow>()))->mode,
              transform::Visibility::Mode::Inherited);
    EXPECT_TRUE(res<toolkit::menu::MenuState>().chat_typing);
    EXPECT_EQ(world().get<ui::TextInput>(*field())->max_chars, 200u);
    EXPECT_EQ(label(), "Say:");

    type("hello");
    tap({KeyCode::Escape});
    EXPECT_FALSE(is_open());
    EXPECT_FALSE(field().has_value());
    EXPECT_FALSE(res<toolkit::menu::MenuState>().chat_typing);
    EXPECT_EQ(res<KeptDraft>().text, "hello");
    enter();
    EXPECT_EQ(field_text(), "hello");
}

TEST_F(ChatInputLine, LosingTheFocusClosesTheLine) {
    enter();
    frame();
    type("half");
    // No key is involved: taking the focus away directly shows that the loss alone closes the line
    // and keeps its text, as Escape does.
    res<ui::InputFocus>().entity = Entity::null();
    frame();
    EXPECT_FALSE(is_open());
    EXPECT_EQ(res<KeptDraft>().text, "half");
}

TEST_F(ChatInputLine, WhatBlocksEnterAndWhatNeverOpens) {
    struct Case {
        std::string name;
        void (*block)(toolkit::menu::MenuState&);
    };
    const std::vector<Case> cases = {
        {"game menu open", [](toolkit::menu::MenuState& m) { m.open = true; }},
        {"layout editor", [](toolkit::menu::MenuState& m) { m.editing_layout = true; }},
        {"another screen's field", [](toolkit::menu::MenuState& m) { m.panel_typing = true; }},
        {"staff dialog", [](toolkit::menu::MenuState& m) { m.moderating = true; }},
    };
    for (const Case& c : cases) {
        toolkit::menu::MenuState state;
        c.block(state);
        // Replaces the whole resource, so the flag of the previous case is gone and just one flag
        // blocks at a time.
        world().insert_resource(state);
        // A waiting draft would open the line by itself, so this checks two ways in at once:
        // neither the Enter nor the draft may get past the block, and the draft must not be used
        // up.
        res<ChatDraft>().text = "waiting";
        enter();
        EXPECT_FALSE(is_open()) << c.name;
        EXPECT_EQ(res<ChatDraft>().text, std::optional<std::string>("waiting"))
            << c.name << ": the draft waits";
    }
    world().insert_resource(toolkit::menu::MenuState{});
    // With the block lifted, a draft still waiting would open the line in the next frame and hide
    // what Alt+Enter does.
    res<ChatDraft>().text.reset();
    tap({KeyCode::AltLeft, KeyCode::Enter});
    EXPECT_FALSE(is_open()) << "Alt+Enter is the window mode's";
    // This frame first takes the queued releases of Alt and Enter and then the new press, so Alt
    // is up again when this Enter arrives.
    enter();
    type("hi");
    // Covers the other Alt key, and one already held since an earlier frame instead of pressed
    // together with Enter.
    key(KeyCode::AltRight);
    frame();
    tap({KeyCode::Enter});
    key(KeyCode::AltRight, false);
    frame();
    EXPECT_TRUE(is_open()) << "Alt+Enter never sends";
    EXPECT_EQ(field_text(), "hi");
}

TEST_F(ChatInputLine, AnAltEnterWithinOneFrameIsStillAltEnter) {
    // NOTE: a quick tap (or a slow frame) brings every event of the chord in one frame.
    key(KeyCode::AltLeft);
    // By the end of this frame no key is down, so the final key state can't tell the two halves of
    // this test apart. Only the order of the events can: here Enter falls between Alt's press and
    // release, below it comes after both.
    key(KeyCode::Enter);
    key(KeyCode::Enter, false);
    key(KeyCode::AltLeft, false);
    frame();
    EXPECT_FALSE(is_open()) << "Alt was held at the Enter";
    key(KeyCode::AltLeft);
    key(KeyCode::AltLeft, false);
    key(KeyCode::Enter);
    key(KeyCode::Enter, false);
    frame();
    EXPECT_TRUE(is_open()) << "Alt was let go before the Enter";
}

/// The window layer's events of typing `text` on the keyboard: for each character its key
/// going down, the text it makes and the key going up.
std::vector<input::InputEvent> keystrokes(std::string_view text) {
    std::vector<input::InputEvent> events;
    for (const char c : text) {
        KeyCode code = KeyCode::Space;
        if (c >= 'a' && c <= 'z') {
            // Counts on from the first key of the range, which relies on the key codes being in
            // sequence: 'c' gives KeyA + 2, and '3' gives Digit1 + 2. Characters outside both
            // ranges, such as '0' or a capital, keep the Space code.
            code = static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (c - 'a'));
        } else if (c >= '1' && c <= '9') {
            code = static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (c - '1'));
        }
        // The logical key and the text event carry the character itself, so the typed text is
        // right even where the key code fell back to Space.
        const input::Key logical = input::character_key(std::string(1, c));
        events.emplace_back(input::KeyboardInput{code, logical, input::ButtonState::Pressed});
        events.emplace_back(input::TextInput{std::string(1, c)});
        events.emplace_back(input::KeyboardInput{code, logical, input::ButtonState::Released});
    }
    return events;
}

TEST_F(ChatInputLine, EverythingTypedAfterTheEnterReachesTheLineAtAnyFrameRate) {
    offline_session();
    // NOTE: what the game's keys (the movement's S, a window's N) would see after the chat.
    std::vector<KeyCode> seen_after;
    // Runs after the chat's window step and records the presses still left in the input state.
    // Enter is skipped because the test presses it itself. The list is captured by reference, so
    // no frame may run once the test body has returned.
    app.add_systems(Update, system([&seen_after](Res<input::InputState> input) {
                                for (const KeyCode key : input->keys.pressed_this_frame) {
                                    if (key != KeyCode::Enter) {
                                        seen_after.push_back(key);
                                    }
                                }
                            }).after(ChatSet::Window));
    struct Case {
        const char* name;
        /// Frames run between the Enter that opens the line and the typing.
        int frames_before_typing;
        const char* text;
    };
    // In the first case everything lands in one frame: 2 events for the opening Enter, 6
    // characters of 3 events each and 2 for the sending Enter, 22 in all. In the second, the
    // opening Enter has a frame to itself and the other 35 events share the next.
    for (const Case& c : {Case{"in the Enter's own slow frame", 0, "msg 13"},
                          Case{"before the line has drawn", 1, "hello there"}}) {
        SCOPED_TRACE(c.name);
        key(KeyCode::Enter);
        key(KeyCode::Enter, false);
        for (int i = 0; i < c.frames_before_typing; ++i) {
            frame();
        }
        for (input::InputEvent& event : keystrokes(c.text)) {
            send(std::move(event));
        }
        key(KeyCode::Enter);
        key(KeyCode::Enter, false);
        // Leaves a few frames for the queued typing to be worked through; the test doesn't fix in
        // which of them the line is sent.
        for (int i = 0; i < 4; ++i) {
            frame();
        }
        EXPECT_FALSE(is_open());
        ASSERT_FALSE(res<SentLines>().recent.empty());
        EXPECT_EQ(res<SentLines>().recent.back(), c.text);
        EXPECT_TRUE(seen_after.empty()) << "a letter typed into the line is no game key";
    }
}

TEST_F(ChatInputLine, AnEmptyLineSendsNothingAndTheHistoryHasNoRepeats) {
    enter();
    // Sends the line while it is still empty, which closes it and leaves no entry in the history.
    enter();
    EXPECT_FALSE(is_open());
    EXPECT_TRUE(res<SentLines>().recent.empty());
    say("one");
    say("one");
    say("  ");
    say("two");
    // The second "one" repeats the entry before it and "  " is blank, so of four lines two remain.
    EXPECT_EQ(res<SentLines>().recent, (std::deque<std::string>{"one", "two"}));
    EXPECT_FALSE(is_open());
    EXPECT_TRUE(res<KeptDraft>().text.empty());
}

TEST_F(ChatInputLine, TheHistoryKeepsThirtyAndArrowsBrowseBackToTheDraft) {
    for (int i = 1; i <= 31; ++i) {
        say("line " + std::to_string(i));
    }
    ASSERT_EQ(res<SentLines>().recent.size(), 30u);
    EXPECT_EQ(res<SentLines>().recent.front(), "line 2");
    enter();
    frame();
    type("draft");
    for (int i = 0; i < 30; ++i) {
        tap({KeyCode::ArrowUp});
    }
    EXPECT_EQ(field_text(), "line 2");
    tap({KeyCode::ArrowUp});
    EXPECT_EQ(field_text(), "line 2") << "the oldest stays";

    for (int i = 0; i < 30; ++i) {
        tap({KeyCode::ArrowDown});
    }
    EXPECT_EQ(field_text(), "draft") << "back to what was typed";
    tap({KeyCode::ArrowUp});
    tap({KeyCode::ArrowUp});
    EXPECT_EQ(field_text(), "line 30");
    tap({KeyCode::ArrowDown});
    EXPECT_EQ(field_text(), "line 31");
    tap({KeyCode::ArrowDown});
    EXPECT_EQ(field_text(), "draft");
    EXPECT_FALSE(res<SentLines>().parked.has_value());
}

TEST_F(ChatInputLine, APostedBuildJoinsTheDraftAsALabelAndIsSentAsItsLink) {
    const protocol::HeroChoice hero = test::warrior(1);
    const std::string label = test::warrior_label(1);
    struct Case {
        std::string typed;
        std::string shown;
    };
    // A space is put in only where the text doesn't already end in one, and a blank text gives way
    // to the label entirely.
    for (const Case& c : {Case{"gg", "gg " + label}, Case{"gg ", "gg " + label}, Case{"", label},
                          Case{"   ", label}}) {
        enter();
        frame();
        type(c.typed);
        res<LinkToChat>().build = hero;
        frame();
        EXPECT_EQ(field_text(), c.shown) << '"' << c.typed << '"';
        EXPECT_FALSE(res<LinkToChat>().build.has_value());
        tap({KeyCode::Escape});
        // Escape has just kept the text as a draft, with its link still pending; both are cleared
        // so that the next case begins with nothing left over.
        res<KeptDraft>().text.clear();
        res<PendingLinks>().links.clear();
    }

    res<KeptDraft>().text = "gg";
    res<LinkToChat>().build = hero;
    frame();
    EXPECT_TRUE(is_open()) << "a posted build opens the line";
    EXPECT_EQ(field_text(), "gg " + label);
    enter();
    // The history holds the line as sent, with the full link in place of the label, and sending
    // uses up the pending link.
    EXPECT_EQ(res<SentLines>().recent.back(), "gg " + test::link_of(hero));
    EXPECT_TRUE(res<PendingLinks>().links.empty());

    // Browsing brings the label back for the link.
    enter();
    frame();
    tap({KeyCode::ArrowUp});
    EXPECT_EQ(field_text(), "gg " + label);
    ASSERT_EQ(res<PendingLinks>().links.size(), 1u);
    EXPECT_EQ(res<PendingLinks>().links[0].link, test::link_of(hero));
}

TEST_F(ChatInputLine, ABuildThatCannotBeLinkedIsANotice) {
    protocol::HeroChoice hero = test::warrior(1);
    // Makes the encoding fail. The checks below fix the start and the full stop of the notice and
    // leave the reason between them open.
    hero.class_id = 200;
    res<LinkToChat>().build = hero;
    frame();
    EXPECT_FALSE(is_open());
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_TRUE(notices()[0].starts_with("That build can't be linked: ")) << notices()[0];
    EXPECT_TRUE(notices()[0].ends_with(".")) << notices()[0];
}

TEST_F(ChatInputLine, ALineTooLongWithItsLinksIsRefusedAndStaysOpen) {
    offline_session();
    res<LinkToChat>().build = test::warrior(1);
    frame();
    const std::string label = test::warrior_label(1);
    // The refusal below depends on this: the link has to be longer than the label it replaces.
    ASSERT_GT(test::link_of(test::warrior(1)).size(), label.size());
    // The letters, the space and the label come to (199 - n) + 1 + n = 200 characters, exactly the
    // field's limit. The text fits as shown and becomes too long only when the label is swapped
    // for its link.
    type(std::string(199 - label.size(), 'a') + " " + label);
    enter();
    EXPECT_TRUE(is_open());
    EXPECT_EQ(notices(),
              std::vector<std::string>{"That's too long to send with its build link; shorten it."});
    EXPECT_TRUE(res<SentLines>().recent.empty());
    EXPECT_EQ(res<PendingLinks>().links.size(), 1u) << "nothing is cleared";
}

TEST_F(ChatInputLine, TheLabelNamesTheChannel) {
    struct Case {
        std::string name;
        AppState state;
        ChatMode mode;
        bool has_session;
        // This flag and `has_party` are written into the session, so they have an effect only
        // together with `has_session`.
        bool is_spectator;
        bool has_party;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"town", AppState::Town, ChatMode::say(), true, false, false, "Say:"},
        {"match player", AppState::Match, ChatMode::say(), true, false, false, "Team:"},
        {"match spectator", AppState::Match, ChatMode::say(), true, true, false, "Spectators:"},
        {"match without a session", AppState::Match, ChatMode::say(), false, false, false, "Team:"},
        {"whisper", AppState::Town, ChatMode::whisper("Bo"), false, false, false, "To Bo:"},
        {"party without a party", AppState::Town, ChatMode::party(), true, false, false, "Say:"},
        {"party", AppState::Town, ChatMode::party(), true, false, true, "Party:"},
        {"party in a match", AppState::Match, ChatMode::party(), true, false, true, "Team:"},
    };
    for (const Case& c : cases) {
        if (res<State<AppState>>().get() != c.state) {
            go(c.state);
            frame();
        }
        // Drops the session of the previous case, so that its seat and party can't decide this
        // label.
        res<online::NetState>().session.reset();
        if (c.has_session) {
            session::GameSession& made = offline_session();
            protocol::server::EnterWorld entry;
            entry.seat = c.is_spectator ? protocol::Seat{protocol::BystanderSeat{}}
                                        : protocol::Seat{protocol::HeroSeat{}};
            made.match.world = entry;
            if (c.has_party) {
                made.friends = protocol::PartyInfo{"Ann", {"Ann", "Bo"}};
            }
        }
        res<ChatMode>() = c.mode;
        enter();
        EXPECT_EQ(label(), c.label) << c.name;
        // Closes the line again; otherwise the next case's Enter would send instead of open.
        tap({KeyCode::Escape});
    }
}

TEST_F(ChatInputLine, BowIsTheFirstWordInAnyCase) {
    struct Case {
        std::string text;
        bool bows;
    };
    for (const Case& c : {Case{"/bow", true}, Case{"/BOW", true}, Case{"/Bow to you", true},
                          Case{"/bowl", false}, Case{"bow", false}}) {
        frame();
        // These frames let the counter read a bow from the previous case before the count is
        // taken, so it isn't credited to this one.
        frame();
        const std::size_t before = bows();
        say(c.text);
        // NOTE: the count is taken by a system that may run before the line is sent.
        frame();
        EXPECT_EQ(bows() > before, c.bows) << c.text;
    }
}

TEST_F(ChatInputLine, ASentLineLeavesATabThatDoesNotShowIt) {
    offline_session();
    struct Case {
        TabKind from;
        std::string text;
        TabKind to;
    };
    const std::vector<Case> cases = {
        {TabKind::Party, "/w Bo hi", TabKind::Whispers},
        {TabKind::Whispers, "/s hi", TabKind::All},
        {TabKind::Whispers, "/w Bo hi", TabKind::Whispers},
        {TabKind::All, "/w Bo hi", TabKind::All},
        {TabKind::Party, "/roll", TabKind::Party},
    };
    for (const Case& c : cases) {
        res<ChatTab>().current = c.from;
        // Marks the target tab unread first, so that the check below shows that the switch to it
        // clears the mark.
        res<ChatTab>().unread.insert(c.to);
        if (c.to == TabKind::All) {
            res<ChatTab>().unread.erase(TabKind::All);
        }
        say(c.text);
        EXPECT_EQ(res<ChatTab>().current, c.to) << c.text;
        if (c.from != c.to) {
            EXPECT_FALSE(res<ChatTab>().unread.contains(c.to)) << c.text;
        }
    }
}

TEST_F(ChatInputLine, AWaitingDraftOpensTheLineWithIt) {
    enter();
    frame();
    type("typed");
    tap({KeyCode::ArrowUp});
    res<ChatDraft>().text = "/w Bo ";
    frame();
    // The waiting draft replaces "typed", unlike a posted build, which joins the text already
    // there.
    EXPECT_EQ(field_text(), "/w Bo ");
    EXPECT_FALSE(res<ChatDraft>().text.has_value());
    EXPECT_FALSE(res<SentLines>().parked.has_value());
}

TEST_F(ChatInputLine, EnterOnAConfirmableWindowIsTheWindowsAlone) {
    bool confirmed = false;
    const Entity prompt = world().spawn(ui::Node{}, Confirmable{});
    // The observer writes to the local flag by reference, so the flag has to outlive the frames in
    // which Enter is handled.
    world().observe(prompt, [&confirmed](Trigger<Confirm>) { confirmed = true; });
    frame();
    enter();
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(is_open());
}

}  // namespace chat_input_test
}  // namespace
}  // namespace vornhall::play
