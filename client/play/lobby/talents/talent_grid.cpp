/*
 * Queues the cells of the talent grid and finds an icon for each talent, from the talent's own
 * image or else from its effects. The icon helpers turn the cache's answers into an image or
 * nothing and note when one is still loading, which lets the caller learn when building again
 * would show more. A press on a cell doesn't change the hero: it only leaves a pick in Talents for
 * a later system.
 */
#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/visuals/lookups.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

namespace look {
inline constexpr ui::Color dim_tint = ui::srgba(0.45f, 0.45f, 0.45f, 1.0f);
}  // namespace look

// Only sets the flag and never clears it, so the caller must start it at false. An image that is
// neither ready nor waiting gives nothing and leaves the flag alone.
std::optional<render::Handle<render::Image>> ready(ImageAnswer answer, const TalentIcons& icons) {
    if (answer.state == ArtState::Waiting && icons.waiting != nullptr) {
        *icons.waiting = true;
    }
    if (answer.state != ArtState::Ready) {
        return std::nullopt;
    }
    return answer.image;
}

// Dereferences the cache and the visuals, so it may be called only after talent_icon has checked
// both for null; source is handed on as a pointer.
std::optional<render::Handle<render::Image>> spell_icon(const TalentIcons& icons,
                                                        content::SpellId spell) {
    return ready(spell_icon_image(*icons.icons, icons.source, *icons.visuals, spell), icons);
}

std::optional<render::Handle<render::Image>> aura_icon(const TalentIcons& icons,
                                                       content::AuraId aura) {
    return ready(aura_icon_image(*icons.icons, icons.source, *icons.visuals, aura), icons);
}

// Gives the first icon that is ready now. An effect whose image is still loading is passed over:
// with RemoveAura waiting and Cast ready after it, the Cast icon is returned and the waiting flag
// is set.
std::optional<render::Handle<render::Image>> trigger_icon(const content::Trigger& trigger,
                                                          const TalentIcons& icons) {
    using Kind = content::TriggerEffectKind;
    for (const content::TriggerEffect& effect : trigger.effects) {
        std::optional<render::Handle<render::Image>> found;
        switch (effect.kind) {
            case Kind::ResetCooldown:
            case Kind::Hasten:
            case Kind::Cast:
            case Kind::Echo:
            case Kind::StrikeAgain:
                found = spell_icon(icons, effect.id);
                break;
            case Kind::ApplyAura:
            case Kind::HealPerDose:
            case Kind::RemoveAura:
            case Kind::UseDose:
                found = aura_icon(icons, effect.id);
                break;
            default:
                break;
        }
        if (found) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<render::Handle<render::Image>> effect_icon(const content::TalentEffect& effect,
                                                         const TalentIcons& icons) {
    using Kind = content::TalentEffectKind;
    switch (effect.kind) {
        case Kind::Spell:
        case Kind::Grant:
            return spell_icon(icons, effect.spell);
        case Kind::Replace:
        case Kind::InStealth:
            // For these two kinds the icon comes from other, not from spell.
            return spell_icon(icons, effect.other);
        case Kind::Aura:
        case Kind::Passive:
        case Kind::PetPassive:
        case Kind::MinionPassive:
            return aura_icon(icons, effect.aura);
        case Kind::Trigger:
            return effect.trigger ? trigger_icon(*effect.trigger, icons) : std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<render::Handle<render::Image>> talent_icon(const content::Talent& talent,
                                                         const TalentIcons& icons) {
    if (icons.icons == nullptr || icons.visuals == nullptr) {
        return std::nullopt;
    }
    // Returns here even when the image isn't ready, so a talent with its own image doesn't briefly
    // show the icon of one of its effects.
    if (const auto path = content::visuals::find_talent_text(*icons.visuals, talent.id)) {
        return ready(load_cached_image(*icons.icons, icons.source, *path), icons);
    }
    for (const content::TalentEffect& effect : talent.effects) {
        if (auto found = effect_icon(effect, icons)) {
            return found;
        }
    }
    return std::nullopt;
}

std::size_t icons_on_their_way(const content::Spec& spec, const TalentIcons& icons) {
    std::size_t count = 0;
    for (const std::vector<content::Talent>& row : spec.talents) {
        for (const content::Talent& talent : row) {
            bool waiting = false;
            TalentIcons asking = icons;
            // Each talent gets a flag of its own, on a copy, so one loading image doesn't count
            // for its neighbours and the caller's flag stays untouched.
            asking.waiting = &waiting;
            // talent_icon must run before waiting is read, since it sets it. A talent that already
            // shows a later effect's icon isn't counted.
            count += !talent_icon(talent, asking) && waiting ? 1 : 0;
        }
    }
    return count;
}

void spawn_talent_choices(ChildSpawner parent, const IsChosen& is_chosen, std::size_t spec_index,
                          const content::ClassEntry& entry, content::ClassId class_id,
                          bool clickable, const TalentIcons& icons, bool& missing_icon) {
    if (spec_index >= entry.specs.size()) {
        return;
    }
    const content::Spec& spec = entry.specs[spec_index];
    Commands& cmds = parent.cmds;
    for (std::size_t row = 0; row < spec.talents.size(); ++row) {
        ui::Node row_node;
        row_node.column_gap = ui::px(6);
        const Entity row_entity = cmds.spawn(row_node).set_parent(parent.entity).id();
        for (std::size_t column = 0; column < spec.talents[row].size(); ++column) {
            const content::Talent& talent = spec.talents[row][column];
            const bool chosen = is_chosen(row, column, talent);
            const std::optional<render::Handle<render::Image>> icon = talent_icon(talent, icons);
            // Set but never cleared here, so the caller must pass it in as false.
            if (!icon) {
                missing_icon = true;
            }
            ui::Node cell;
            cell.width = ui::px(152);
            cell.min_height = ui::px(44);
            cell.padding = ui::UiRect::all(ui::px(6));
            cell.border = ui::UiRect::all(ui::px(1));
            cell.column_gap = ui::px(7);
            cell.align_items = ui::AlignItems::Center;
            // The tooltip names the talent by its indices, narrowed to 8 bits, so each must stay
            // below 256.
            EntityCommands made = cmds.spawn(
                cell,
                ui::BackgroundColor{chosen ? lobby_look::chosen_fill : lobby_look::button_fill},
                ui::BorderColor::all(chosen ? lobby_look::bronze : lobby_look::muted),
                Carved{chosen},
                Tip{tip::Talent{class_id, static_cast<std::uint8_t>(spec_index),
                                static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)}},
                ui::RelativeCursorPosition{});
            made.set_parent(row_entity);
            if (clickable) {
                // The observer runs after this call has ended, so it holds its own copy of the id
                // and the row; a reference to talent could be gone by then.
                made.observe([id = talent.id, row](Trigger<ui::Pointer<ui::Press>> press,
                                                   ResMut<Talents> talents) {
                    if (press->event.button == ui::PointerButton::Primary) {
                        talents->pick = talent_pick::Talent{id, row};
                    }
                });
            }
            const Entity cell_entity = made.id();
            // The 36 px box is spawned even without an image, so the name keeps its place when the
            // icon arrives.
            ui::Node icon_node;
            icon_node.width = ui::px(36);
            icon_node.height = ui::px(36);
            ui::ImageNode image;
            if (icon) {
                image.image = *icon;
            }
            image.color = chosen ? ui::white : look::dim_tint;
            // Takes no part in picking, so a press over the icon goes to the cell.
            cmds.spawn(icon_node, image, ui::Pickable::ignore()).set_parent(cell_entity);
            ui::Node name_node;
            // 95 px is what the cell's 152 px leave after 12 of padding, 2 of border, the 36 px
            // icon and the 7 px gap.
            name_node.max_width = ui::px(95);
            spawn_label(cmds, cell_entity, talent.name, 13.0f,
                        chosen ? lobby_look::gold : lobby_look::pale)
                .insert(name_node);
        }
    }
}

void spawn_spec_heading(ChildSpawner parent, const content::Spec& spec) {
    ui::Node node;
    node.max_width = ui::px(230);
    // The name is spawned before the tagline because children are laid out in spawn order.
    spawn_label(parent.cmds, parent.entity, spec.name, 17.0f, lobby_look::gold).insert(node);
    spawn_label(parent.cmds, parent.entity, spec.tagline, 13.0f, lobby_look::pale).insert(node);
}

}  // namespace vornhall::play
