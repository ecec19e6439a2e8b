/*
 * Turns a chat line into coloured pieces, spawns them as text children and answers the pointer on
 * the links among them. `line_spans` decides the pieces from the line's channel and text;
 * `spawn_line_spans` stores a link's build on the link's own entity and attaches the observers. A
 * click reads the build back from that entity, so the chat line itself is no longer needed by
 * then.
 */
#include <span>
#include <utility>

#include <fmt/format.h>

#include "client/play/chat/chat.hpp"
#include "client/play/chat/chat_internal.hpp"
#include "client/play/inspect/inspect.hpp"

namespace vornhall::play {

using namespace ecs;
using protocol::ChatChannel;

namespace {

/// The prefix template and colour of a speaking kind; none for notices and emotes.
struct KindLook {
    // Holds one `{}`, which `prefix_text` fills with the sender's name.
    std::string_view prefix;
    ui::Color colour;
};
std::optional<KindLook> kind_look(ChatChannel channel);
std::string prefix_text(std::string_view prefix, std::string_view sender);
ui::Color title_colour(const protocol::Title& title);

}  // namespace

// Never returns an empty list. A party line from "Ana" titled "Champion" gives "[Party] Ana", "
// <Champion>" and ": ", then the pieces of its text; without a title the second is left out.
std::vector<LineSpan> line_spans(const protocol::ChatLine& line,
                                 const std::shared_ptr<const content::Pack>& pack,
                                 const scoreboard::ClassColors* colours) {
    std::vector<LineSpan> spans;
    const std::optional<KindLook> look = kind_look(line.channel);
    if (!look) {
        // NOTE: notices and emotes show their text whole: a link in them is not read.
        const ui::Color colour =
            line.channel == ChatChannel::Plain ? line_colors::emote : line_colors::notice;
        spans.push_back(LineSpan{line.text, std::nullopt, colour});
        return spans;
    }
    spans.push_back(LineSpan{prefix_text(look->prefix, line.sender), std::nullopt, look->colour});
    if (line.title) {
        spans.push_back(LineSpan{fmt::format(" <{}>", line.title->text), std::nullopt,
                                 title_colour(*line.title)});
    }
    spans.push_back(LineSpan{": ", std::nullopt, look->colour});
    // NOTE: the sender of an echoed whisper is its recipient, not who posted its links.
    const std::optional<std::string> poster = line.channel == ChatChannel::WhisperTo
                                                  ? std::nullopt
                                                  : std::optional<std::string>(line.sender);
    for (ChatPiece& piece : split_link_spans(line.text, pack, colours)) {
        if (auto* text = std::get_if<chat_piece::Text>(&piece)) {
            spans.push_back(LineSpan{std::move(text->text), std::nullopt, look->colour});
        } else if (auto* link = std::get_if<chat_piece::Link>(&piece)) {
            // The link's own colour is kept but made opaque.
            ui::Color colour = link->colour;
            colour.a = 1.0f;
            spans.push_back(
                LineSpan{std::move(link->label), SpanLink{std::move(link->build), poster}, colour});
        } else {
            spans.push_back(
                LineSpan{std::string(broken_link_text), std::nullopt, line_colors::broken_link});
        }
    }
    return spans;
}

// Returns whether a link was spawned, so that the caller can let the parent text take the pointer
// too. An empty `spans` spawns nothing and gives false.
bool spawn_line_spans(Commands& cmds, Entity parent, std::span<const LineSpan> spans,
                      const ui::TextFont& font) {
    bool has_link = false;
    for (const LineSpan& span : spans) {
        EntityCommands child =
            cmds.spawn(ui::TextSpan{span.text}, font, ui::TextColor{span.colour});
        child.set_parent(parent);
        if (!span.link) {
            continue;
        }
        has_link = true;
        // NOTE: a span takes part in picking only with a `Pickable` of its own.
        child.insert(LinkSpan{span.link->build, span.link->poster}, ui::Pickable{})
            .observe(open_link)
            .observe(underline_link)
            .observe(plain_link);
    }
    return has_link;
}

// A primary click on a link shows its build in the inspect window, or closes the window when it
// already shows that subject.
void open_link(Trigger<ui::Pointer<ui::Click>> click, Query<const LinkSpan&> links,
               OptRes<State<AppState>> state, Res<Content> content, ResMut<Inspecting> inspecting) {
    if (click->event.button != ui::PointerButton::Primary) {
        return;
    }
    // Stopped before the checks below, so that a primary click on a link does not travel on to the
    // entities above it even when nothing opens; other buttons pass on.
    click.propagate(false);
    if (!state || !InWorld::compute(state->get())) {
        return;
    }
    auto link = links.get(click.target());
    if (!link) {
        return;
    }
    ShownBuild subject;
    subject.loadout = link->build.loadout;
    subject.subject = build_subject::Linked{link->linked_by};
    subject.build = link->build.build;
    subject.class_id = link->build.class_id;
    // Compared before the pack is needed, so that a second click can close the window without
    // resolving the build again.
    if (inspecting->shown && same_inspect_subject(*inspecting->shown, subject)) {
        inspecting->shown.reset();
        return;
    }
    if (!content->pack) {
        return;
    }
    protocol::Inspected answer;
    answer.class_id = subject.class_id;
    answer.build = subject.build;
    answer.loadout = subject.loadout;
    std::optional<std::shared_ptr<const content::ResolvedBuild>> resolved =
        resolve_inspected(*content->pack, answer);
    // Nothing in `inspecting` has been written yet, so a build that does not resolve leaves the
    // window as it was.
    if (!resolved) {
        return;
    }
    subject.resolved = std::move(*resolved);
    Inspecting& open = *inspecting;
    open.pending.reset();
    open.quiet = false;
    open.shown = std::move(subject);
}

void underline_link(Trigger<ui::Pointer<ui::Over>> over, Commands cmds) {
    cmds.entity(over.target()).insert(ui::Underline{});
}

void plain_link(Trigger<ui::Pointer<ui::Out>> out, Commands cmds) {
    cmds.entity(out.target()).remove<ui::Underline>();
}

namespace {

// None sends `line_spans` down its whole-text branch. The return after the switch gives a value
// outside the named channels the same treatment.
std::optional<KindLook> kind_look(ChatChannel channel) {
    switch (channel) {
        case ChatChannel::Lobby:
            return KindLook{"[Lobby] {}", line_colors::lobby};
        case ChatChannel::Team:
            return KindLook{"[Team] {}", line_colors::group};
        case ChatChannel::Party:
            return KindLook{"[Party] {}", line_colors::group};
        case ChatChannel::Announcement:
            return KindLook{"[GM] {}", line_colors::gm};
        case ChatChannel::Spectators:
            return KindLook{"[Spectators] {}", line_colors::spectators};
        case ChatChannel::WhisperFrom:
            return KindLook{"{} whispers", line_colors::whisper};
        case ChatChannel::WhisperTo:
            return KindLook{"To {}", line_colors::whisper};
        case ChatChannel::Notice:
        case ChatChannel::Notice2:
        case ChatChannel::Plain:
            return std::nullopt;
    }
    return std::nullopt;
}

std::string prefix_text(std::string_view prefix, std::string_view sender) {
    // `fmt::runtime` is needed because the template is known only at run time; a malformed one
    // would throw. The sender is an argument, so braces in a name are printed as they are: "To {}"
    // with "A{}" gives "To A{}".
    return fmt::format(fmt::runtime(prefix), sender);
}

ui::Color title_colour(const protocol::Title& title) {
    // Scales each channel from 0-255 to 0-1: 51 becomes 0.2.
    return ui::srgba(static_cast<float>(title.color[0]) / 255.0f,
                     static_cast<float>(title.color[1]) / 255.0f,
                     static_cast<float>(title.color[2]) / 255.0f, 1.0f);
}

}  // namespace

}  // namespace vornhall::play
