/*
 * Queues the build card's entities from top to bottom: the identity lines, a wrapping row with the
 * talents and spells panels, then the buttons. The shown build and the icon sources are passed
 * down by reference, while one CardIcons value travels through both panels and gathers whether
 * icons were absent or still loading. That value goes back to the caller, which uses it to decide
 * on another build of the card. The buttons hold no build data of their own: a click runs a system
 * that reads whatever is shown at that moment.
 */
#include "client/play/inspect/build_card.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void spawn_identity(ChildSpawner& card, const content::ClassEntry& entry, const ShownBuild& shown,
                    ui::Color class_colour);
void spawn_talents_panel(ChildSpawner row, const content::ClassEntry& entry,
                         content::ClassId class_id, const ShownBuild& shown,
                         const CardSources& sources, CardIcons& found);
void spawn_spells_panel(ChildSpawner row, const content::Pack& pack,
                        const content::ClassEntry& entry, const ShownBuild& shown,
                        const CardSources& sources, CardIcons& found);
void spawn_card_buttons(ChildSpawner& card);
/// The spell's icon, noting in `found` when it is not there.
std::optional<render::Handle<render::Image>> icon_of(content::SpellId spell,
                                                     const CardSources& sources, CardIcons& found);
EntityCommands spawn_card_text(ChildSpawner& parent, std::string text, float size,
                               ui::Color colour);
Entity spawn_row(ChildSpawner& parent, float gap);
bool contains(const std::vector<content::SpellId>& spells, content::SpellId spell);

// Matched to the ratings by position alone, so the order here must follow the order of
// BracketRatings, and a ratings list longer than these four labels would index past the end.
constexpr std::array<std::string_view, 4> bracket_labels{"1v1", "2v2", "3v3", "Solo Shuffle"};

}  // namespace

std::string rating_line(const BracketRatings& ratings) {
    std::string line = "Rating: ";
    // Ratings of 1500, none, 1720 and none read "1v1 1500", "2v2 —", "3v3 1720" and "Solo Shuffle
    // —", with a dot between neighbours.
    for (std::size_t at = 0; at < ratings.size(); ++at) {
        // The separator goes in front of each entry but the first, so the line neither starts nor
        // ends with a dot.
        if (at > 0) {
            line += "  \u00b7  ";
        }
        line += fmt::format("{} {}", bracket_labels[at],
                            ratings[at] ? std::to_string(*ratings[at]) : std::string("\u2014"));
    }
    return line;
}

std::string card_heading(const content::ClassEntry& entry,
                         const std::optional<protocol::HeroBuild>& build) {
    // The spec is an index into the class's list and may be out of range. With three specs, 2
    // picks the last one, while 3 falls through to the plain class name.
    if (build && build->spec < entry.specs.size()) {
        return fmt::format("{} {}", entry.specs[build->spec].name, entry.name);
    }
    return entry.name;
}

ui::Color spell_origin_colour(const content::ClassEntry& entry, const content::Spec* spec,
                              content::SpellId spell) {
    if (contains(entry.spells, spell)) {
        return card_look::class_spell;
    }
    if (spec != nullptr && contains(spec->spells, spell)) {
        return card_look::spec_spell;
    }
    // Talents aren't looked up: whatever neither list holds ends here. With a null spec that
    // includes the spells a spec would have given.
    return card_look::talent_spell;
}

CardIcons spawn_build_card(ChildSpawner parent, const content::Pack& pack, const ShownBuild& shown,
                           const CardSources& sources) {
    CardIcons found;
    // NOTE: class ids come from the server or a link; an unknown one gets no card at all.
    if (shown.class_id >= pack.classes.size()) {
        // Both flags are still false, so the window doesn't take the empty result for a card that
        // is loading and doesn't rebuild it on the next frame.
        return found;
    }
    const content::ClassEntry& entry = pack.classes[shown.class_id];
    spawn_identity(parent, entry, shown, scoreboard::class_color(sources.colours, entry.id));

    ui::Node panels_node;
    // The two panels stand side by side while there is room and wrap below each other in a narrow
    // window; stretching gives those on one line the same height.
    panels_node.flex_wrap = ui::FlexWrap::Wrap;
    panels_node.row_gap = ui::px(16);
    panels_node.column_gap = ui::px(16);
    panels_node.justify_content = ui::JustifyContent::Center;
    panels_node.align_items = ui::AlignItems::Stretch;
    const Entity panels = parent.cmds.spawn(panels_node).set_parent(parent.entity).id();
    spawn_talents_panel(ChildSpawner{panels, parent.cmds}, entry, shown.class_id, shown, sources,
                        found);
    spawn_spells_panel(ChildSpawner{panels, parent.cmds}, pack, entry, shown, sources, found);
    spawn_card_buttons(parent);
    return found;
}

void spawn_spell_slot(ChildSpawner parent, content::SpellId spell,
                      std::optional<render::Handle<render::Image>> image, ui::Color frame,
                      ui::Color tint) {
    // A slot is two entities: the outer box carries the frame, the tooltip and the cursor
    // position, the inner one only the picture.
    ui::Node box;
    box.width = ui::px(46);
    box.height = ui::px(46);
    // Keeps the box at its full size when the row is too narrow, where a flex item would otherwise
    // be squeezed.
    box.flex_shrink = 0.0f;
    box.border = ui::UiRect::all(ui::px(2));
    const Entity slot = parent.cmds
                            .spawn(box, ui::BorderColor::all(frame),
                                   Tip{tip::InspectedSpell{spell}}, ui::RelativeCursorPosition{})
                            .set_parent(parent.entity)
                            .id();
    ui::Node fill;
    fill.width = ui::percent(100);
    fill.height = ui::percent(100);
    ui::ImageNode picture;
    if (image) {
        picture.image = *image;
    }
    picture.color = tint;
    // The picture covers the inside of the slot, so it is left out of picking; the pointer then
    // reaches the box that holds the tooltip.
    parent.cmds.spawn(fill, picture, ui::Pickable::ignore()).set_parent(slot);
}

namespace {

/// The title line (the name with its title, or for a link the heading) and the info lines.
void spawn_identity(ChildSpawner& card, const content::ClassEntry& entry, const ShownBuild& shown,
                    ui::Color class_colour) {
    // The same heading plays two parts: the small second line under an inspected hero's name, or
    // the large title of a linked build, which has no hero name to show.
    const std::string heading = card_heading(entry, shown.build);
    if (const auto* hero = std::get_if<build_subject::Inspected>(&shown.subject)) {
        const Entity title = spawn_card_text(card, hero->name, 24.0f, class_colour).id();
        if (hero->title) {
            const auto& bytes = hero->title->colour;
            // The span is a child of the name's text, so the title continues the same line in its
            // own colour. The bytes are scaled from 0–255 to 0–1, so 128 becomes about 0.5; alpha
            // is fixed at 1.
            card.cmds
                .spawn(ui::TextSpan{fmt::format(" <{}>", hero->title->text)},
                       ui::TextFont{{}, 24.0f, ui::FontWeight::Normal},
                       ui::TextColor{ui::srgba(bytes[0] / 255.0f, bytes[1] / 255.0f,
                                               bytes[2] / 255.0f, 1.0f)})
                .set_parent(title);
        }
        spawn_card_text(card, heading, 15.0f, card_look::beige);
        spawn_card_text(card, rating_line(hero->ratings), 13.0f, card_look::rating);
        return;
    }
    // Relies on the subject being either Inspected, which has returned above, or Linked; std::get
    // throws for anything else.
    const auto& linked = std::get<build_subject::Linked>(shown.subject);
    spawn_card_text(card, heading, 24.0f, class_colour);
    spawn_card_text(
        card, linked.by ? fmt::format("Linked by {}", *linked.by) : std::string("Linked by you"),
        15.0f, card_look::beige);
}

void spawn_talents_panel(ChildSpawner row, const content::ClassEntry& entry,
                         content::ClassId class_id, const ShownBuild& shown,
                         const CardSources& sources, CardIcons& found) {
    ChildSpawner inside = spawn_tooltip_panel(row, "Talents", "");
    // Without a build there is no spec to draw a grid for, so the panel keeps its frame with one
    // line of text, and `found` stays as it was.
    if (!shown.build) {
        spawn_card_text(inside, fmt::format("The {} has no specs yet.", entry.name), 12.0f,
                        card_look::beige);
        return;
    }
    // The lambda below captures this local by reference, so it may be called only while this
    // function is running.
    const std::array<std::uint8_t, 5> choices = shown.build->talents;
    bool waiting = false;
    const TalentIcons icons{sources.icons, sources.source, sources.visuals, &waiting};
    bool missing = false;
    spawn_talent_choices(
        inside,
        [&choices](std::size_t row_at, std::size_t column, const content::Talent&) {
            // Each row stores the number of its chosen column: with 2 stored for row 1, only
            // column 2 of that row counts as chosen. Rows past the fifth have no stored choice and
            // give false instead of reading beyond the array.
            return row_at < choices.size() && choices[row_at] == column;
        },
        shown.build->spec, entry, class_id, false, icons, missing);
    // Merged with "or", so a panel that found all its icons can't clear a flag raised by another
    // one.
    found.missing = found.missing || missing;
    found.waiting = found.waiting || waiting;
}

void spawn_spells_panel(ChildSpawner row, const content::Pack& pack,
                        const content::ClassEntry& entry, const ShownBuild& shown,
                        const CardSources& sources, CardIcons& found) {
    (void)pack;
    ChildSpawner inside = spawn_tooltip_panel(row, "Spells", "On the bar: trimmed in gold");
    // Null both without a build and for a spec index outside the class; the name colours and the
    // legend below each handle that case.
    const content::Spec* spec = shown.build && shown.build->spec < entry.specs.size()
                                    ? &entry.specs[shown.build->spec]
                                    : nullptr;
    // The build must come with its resolved part. A copy made by shown_record has that pointer
    // cleared and can't be drawn here.
    const content::ResolvedBuild& resolved = *shown.resolved;

    ui::Node grid_node;
    // Exactly six cells: 6 × 74 for the cells plus 5 × 8 for the gaps is 484, so the seventh spell
    // starts a new line. Change the cell width or the gap and this number has to follow.
    grid_node.width = ui::px(484);
    grid_node.flex_wrap = ui::FlexWrap::Wrap;
    grid_node.row_gap = ui::px(10);
    grid_node.column_gap = ui::px(8);
    const Entity grid = inside.cmds.spawn(grid_node).set_parent(inside.entity).id();
    for (const content::SpellId spell : resolved.spellbook) {
        ui::Node cell_node;
        cell_node.flex_direction = ui::FlexDirection::Column;
        cell_node.width = ui::px(74);
        cell_node.align_items = ui::AlignItems::Center;
        cell_node.row_gap = ui::px(3);
        const Entity cell = inside.cmds.spawn(cell_node).set_parent(grid).id();
        // Decides frame and tint together: a spell on the bar gets the gold trim at full
        // brightness, one that isn't gets the dark frame and a greyed picture.
        const bool is_on_bar = contains(shown.loadout, spell);
        spawn_spell_slot(ChildSpawner{cell, inside.cmds}, spell, icon_of(spell, sources, found),
                         is_on_bar ? card_look::on_bar_frame : card_look::off_bar_frame,
                         is_on_bar ? ui::white : card_look::off_bar_tint);
        // Spell ids index the resolved spells, and one outside them gets an empty label. The
        // conditional yields a temporary string, which the reference keeps alive for the rest of
        // the iteration.
        const std::string& name = spell < resolved.spells.size() ? resolved.spells[spell].name
                                                                 : std::string();
        ui::Node name_node;
        // Holds the text to the cell's width, so a long name breaks between words and the six
        // columns stay aligned.
        name_node.max_width = ui::px(74);
        ChildSpawner in_cell{cell, inside.cmds};
        spawn_card_text(in_cell, name, 12.0f,
                        spell_origin_colour(entry, spec, spell))
            .insert(name_node, ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary});
    }

    ChildSpawner legend{spawn_row(inside, 10.0f), inside.cmds};
    spawn_card_text(legend, "Class", 11.0f, card_look::class_spell);
    // Uses the same three colours as spell_origin_colour, so the two must change together. The
    // middle label falls back to a plain word when no spec resolved.
    spawn_card_text(legend, spec != nullptr ? spec->name : "Spec", 11.0f, card_look::spec_spell);
    spawn_card_text(legend, "From talents", 11.0f, card_look::talent_spell);

    spawn_card_text(inside, "Action bar", 14.0f, card_look::gold);
    // Spells that come with the build without being in the loadout, in the order opener, innate,
    // utilities. Nothing is filtered out, so an id in two of these sources is drawn twice.
    std::vector<content::SpellId> extras;
    if (resolved.opener) {
        extras.push_back(*resolved.opener);
    }
    extras.insert(extras.end(), resolved.innate.begin(), resolved.innate.end());
    extras.insert(extras.end(), resolved.utilities.begin(), resolved.utilities.end());
    const Entity boxes = spawn_row(inside, 10.0f);
    // Takes the place of the node spawn_row made, which drops its centring along the row and
    // centres the boxes vertically instead.
    inside.cmds.entity(boxes).insert([] {
        ui::Node node;
        node.column_gap = ui::px(10);
        node.align_items = ui::AlignItems::Center;
        return node;
    }());
    for (const std::vector<content::SpellId>* list :
         std::array<const std::vector<content::SpellId>*, 2>{&shown.loadout, &extras}) {
        // An empty list gets no box, as its backdrop would otherwise show as a small bare square
        // of padding.
        if (list->empty()) {
            continue;
        }
        ui::Node box_node;
        box_node.padding = ui::UiRect::all(ui::px(5));
        box_node.column_gap = ui::px(4);
        const Entity box = inside.cmds.spawn(box_node, Backdrop{22.0f}).set_parent(boxes).id();
        for (const content::SpellId spell : *list) {
            // Everything in this section is on the bar or beside it, so the slots share the plain
            // frame and full brightness; the gold trim is for the spellbook above.
            spawn_spell_slot(ChildSpawner{box, inside.cmds}, spell, icon_of(spell, sources, found),
                             card_look::off_bar_frame, ui::white);
        }
    }
}

void spawn_card_buttons(ChildSpawner& card) {
    const Entity row = spawn_row(card, 10.0f);
    const LabelledButton import = spawn_carved_button(card.cmds, row, "Import Build", 13.0f);
    card.cmds.entity(import.button).insert(Name{"Import Build"}).observe(
        [](Trigger<Clicked>, Commands cmds) { cmds.run_system_cached(import_shown_build); });
    const LabelledButton link = spawn_carved_button(card.cmds, row, "Link in Chat", 13.0f);
    card.cmds.entity(link.button).insert(Name{"Link in Chat"}).observe(
        [](Trigger<Clicked>, Commands cmds) { cmds.run_system_cached(link_shown_build); });
    // Goes through close_top_layer, which leaves the choice of layer to the inspect state, unlike
    // the window's corner button, which runs close_window.
    const LabelledButton close = spawn_carved_button(card.cmds, row, "Close", 13.0f);
    card.cmds.entity(close.button).insert(Name{"Close"}).observe(
        [](Trigger<Clicked>, Commands cmds) { cmds.run_system_cached(close_top_layer); });
}

std::optional<render::Handle<render::Image>> icon_of(content::SpellId spell,
                                                     const CardSources& sources, CardIcons& found) {
    // With no cache or no visuals there is nothing to wait for, so only `missing` is set; setting
    // `waiting` would have the window rebuilt frame after frame.
    if (sources.icons == nullptr || sources.visuals == nullptr) {
        found.missing = true;
        return std::nullopt;
    }
    const ImageAnswer answer =
        spell_icon_image(*sources.icons, sources.source, *sources.visuals, spell);
    if (answer.state == ArtState::Ready) {
        return answer.image;
    }
    // Any state but Ready leaves the slot blank, yet only Waiting asks for a rebuild, so an icon
    // that can't be had doesn't keep the window rebuilding.
    found.missing = true;
    found.waiting = found.waiting || answer.state == ArtState::Waiting;
    return std::nullopt;
}

EntityCommands spawn_card_text(ChildSpawner& parent, std::string text, float size,
                               ui::Color colour) {
    // The commands are handed back so that callers can take the entity's id or insert further
    // components, as the title and the spell names do.
    return spawn_label(parent.cmds, parent.entity, text, size, colour);
}

Entity spawn_row(ChildSpawner& parent, float gap) {
    ui::Node node;
    node.column_gap = ui::px(gap);
    node.justify_content = ui::JustifyContent::Center;
    return parent.cmds.spawn(node).set_parent(parent.entity).id();
}

bool contains(const std::vector<content::SpellId>& spells, content::SpellId spell) {
    return std::find(spells.begin(), spells.end(), spell) != spells.end();
}

}  // namespace

}  // namespace vornhall::play
