// The spells pane of the build sheet: every spell of the selected hero's build as an icon in
// a drop place with its name under it, framed in bronze and undimmed while it is on the bar,
// and under them the status line. The page is rebuilt only when the hero, the bar or the
// build's spells change, and while icons are still on their way.

#include <algorithm>

#include "engine/ui/decoration.hpp"
#include "engine/ui/text.hpp"

#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/spellbook/spellbook_internal.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {
namespace spellbook_systems {

using namespace ecs;

namespace {

/// One spell of the page.
struct PageEntry {
    render::Handle<render::Image> icon;
    content::SpellId spell = 0;
    SpellOrigin origin = SpellOrigin::Other;
};

bool contains(std::span<const content::SpellId> list, content::SpellId spell) {
    return std::ranges::find(list, spell) != list.end();
}

/// Queues the grid of `entries` and the status line under `pane`.
void spawn_page(Commands& cmds, Entity pane, const std::vector<PageEntry>& entries,
                const Spellbook& book, const content::Pack& pack);

}  // namespace

void show_spellbook_page(Res<Roster> roster, Res<Spellbook> book, Res<Content> content,
                         SpellbookArt art, Query<Entity, With<SpellPane>> panes,
                         Query<const Children&> children, Local<PageMemory> memory, Commands cmds) {
    const account::Character* hero = open_hero(roster.get());
    const content::Pack* pack = content->pack.get();
    Maybe<Entity> pane = panes.get_single();
    if (hero == nullptr || pack == nullptr || !pane) {
        return;
    }
    const std::optional<content::ClassId> class_id =
        content::find_class_by_name(*pack, hero->class_name);
    if (!class_id) {
        return;
    }
    const std::optional<SpecPart> build = resolve_saved_build(*pack, *hero);
    PageMemory& shown = *memory;
    // NOTE: the build is applied again only when it changed, not on every frame.
    if (shown.loadout_class != hero->class_name || !same_spec_part(shown.loadout_build, build)) {
        const std::optional<content::ResolvedBuild> loadout =
            loadout_of_build(*pack, *class_id, build);
        shown.loadout_class = hero->class_name;
        shown.loadout_build = build;
        shown.loadout_spells = loadout ? std::optional(loadout->spellbook) : std::nullopt;
    }
    if (!shown.loadout_spells) {
        return;
    }
    const std::vector<content::SpellId>& spells = *shown.loadout_spells;
    const Maybe<const Children&> kids = children.get(*pane);
    const bool has_children = kids && !(*kids).empty();
    if (has_children && !shown.retry && shown.class_name == hero->class_name &&
        shown.bar == book->bar && shown.spells == spells) {
        return;
    }
    const content::ClassEntry& entry = pack->classes[*class_id];
    const content::Spec* spec =
        build && build->spec < entry.specs.size() ? &entry.specs[build->spec] : nullptr;
    std::vector<PageEntry> entries;
    bool is_waiting = false;
    for (const content::SpellId spell : spells) {
        PageEntry page{{}, spell, spell_origin(entry, spec, spell)};
        if (art.icons && art.visuals) {
            // NOTE: asking the cache about icons on their way is no change of the cache.
            const ImageAnswer icon = spell_icon_image(art.icons.bypass_change_detection(),
                                                      as_pointer(art.source), *art.visuals, spell);
            if (icon.state == ArtState::Ready) {
                page.icon = icon.image;
            }
            is_waiting = is_waiting || icon.state == ArtState::Waiting;
        }
        entries.push_back(page);
    }
    cmds.entity(*pane).despawn_descendants();
    spawn_page(cmds, *pane, entries, book.get(), *pack);
    shown.class_name = hero->class_name;
    shown.bar = book->bar;
    shown.spells = spells;
    shown.retry = is_waiting;
}

namespace {

void spawn_page(Commands& cmds, Entity pane, const std::vector<PageEntry>& entries,
                const Spellbook& book, const content::Pack& pack) {
    ui::Node grid_node;
    grid_node.width = ui::px(484);
    grid_node.flex_wrap = ui::FlexWrap::Wrap;
    grid_node.row_gap = ui::px(10);
    grid_node.column_gap = ui::px(8);
    const Entity grid = cmds.spawn(grid_node).set_parent(pane).id();
    for (const PageEntry& entry : entries) {
        const bool is_on_bar = contains(book.bar, entry.spell);
        ui::Node cell_node;
        cell_node.width = ui::px(74);
        cell_node.flex_direction = ui::FlexDirection::Column;
        cell_node.align_items = ui::AlignItems::Center;
        cell_node.row_gap = ui::px(3);
        const Entity cell = cmds.spawn(cell_node).set_parent(grid).id();
        ui::Node frame_node;
        frame_node.width = ui::px(46);
        frame_node.height = ui::px(46);
        frame_node.border = ui::UiRect::all(ui::px(2));
        EntityCommands frame = cmds.spawn(
            frame_node,
            ui::BorderColor::all(is_on_bar ? spellbook_look::bar_bronze
                                           : spellbook_look::dark_frame),
            Place::book(entry.spell), Tip{tip::Spell{entry.spell}}, ui::RelativeCursorPosition{});
        frame.set_parent(cell);
        attach_entry_handlers(frame, entry.spell);
        ui::Node icon_node;
        icon_node.width = ui::percent(100);
        icon_node.height = ui::percent(100);
        ui::ImageNode icon;
        icon.image = entry.icon;
        icon.color = is_on_bar ? ui::white : spellbook_look::dimmed;
        cmds.spawn(icon_node, icon, ui::Pickable::ignore()).set_parent(frame.id());
        const content::SpellEntry* spell = content::find_spell(pack, entry.spell);
        // NOTE: names are centred under their icons and break between words only: a single
        // word a little wider than the cell runs into the gap rather than being cut.
        const std::string name = spell != nullptr ? spell->name : std::string();
        const ui::LineBreak breaks = name.find(' ') == std::string::npos
                                         ? ui::LineBreak::NoWrap
                                         : ui::LineBreak::WordBoundary;
        spawn_label(cmds, cell, name, 12.0f, origin_colour(entry.origin))
            .insert(ui::TextLayout{ui::Justify::Center, breaks});
    }
    ui::Node status_node;
    status_node.min_height = ui::px(16);
    spawn_label(cmds, pane, save_status_text(book.status), 12.0f, status_colour(book.status))
        .insert(status_node, StatusLine{});
}

}  // namespace
}  // namespace spellbook_systems

SpellOrigin spell_origin(const content::ClassEntry& entry, const content::Spec* spec,
                         content::SpellId spell) {
    if (std::ranges::find(entry.spells, spell) != entry.spells.end()) {
        return SpellOrigin::Class;
    }
    if (spec != nullptr && std::ranges::find(spec->spells, spell) != spec->spells.end()) {
        return SpellOrigin::Spec;
    }
    return SpellOrigin::Other;
}

ui::Color origin_colour(SpellOrigin origin) {
    switch (origin) {
        case SpellOrigin::Class:
            return spellbook_look::class_text;
        case SpellOrigin::Spec:
            return spellbook_look::spec_text;
        case SpellOrigin::Other:
            break;
    }
    return spellbook_look::other_text;
}

}  // namespace vornhall::play
