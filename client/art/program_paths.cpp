/*
 * Gathers asset paths from constants spread over the play and toolkit code, adds the icon paths
 * derived from the built-in fish text, and returns them without repeats. Everything goes into one
 * vector in source order, and a last pass drops later duplicates. The result therefore depends
 * only on the constants and the fish text.
 */
#include "client/art/program_paths.hpp"

#include <set>
#include <string_view>

#include "client/play/fishing/lines.hpp"
#include "client/play/frames/frame_combo_runes.hpp"
#include "client/play/lobby/menu_scene.hpp"
#include "client/play/lobby/micro_menu.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/menu/menu_style.hpp"
#include "client/play/meter/meter.hpp"
#include "client/play/scene/shapeshift.hpp"
#include "client/play/scene/spawning.hpp"
#include "client/play/scenery/placed_models.hpp"
#include "client/play/warm_up/warm_up_scene.hpp"
#include "client/play/unit_looks/spirit.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/fishing/fish_content.hpp"

namespace vornhall::art {

std::vector<std::string> program_asset_paths() {
    std::vector<std::string> named;
    // Drops empty paths, so a constant left blank adds no entry.
    const auto add = [&named](std::string_view path) {
        if (!path.empty()) {
            named.emplace_back(path);
        }
    };
    // Models.
    add(play::lobby_scene::menu_model_path);
    add(play::dummy_model_path);
    add(play::scenery::golem_statue_model);
    add(play::spirit_model_path);
    add(play::form_puff_path);
    add(play::scenery::flame_model_path);
    add(play::fishing::splash_model);
    add(play::fishing::ring_model);
    // Interface art.
    for (const std::string_view icon : play::micro_icons) {
        add(icon);
    }
    add(play::meter::attack_icon);
    add(play::greeting_art);
    for (const std::string_view path :
         {toolkit::carved_art::background, toolkit::carved_art::highlight,
          toolkit::carved_art::border, toolkit::carved_art::dialog_header,
          toolkit::panel_art::border, toolkit::panel_art::background, play::menu::art::slider_track,
          play::menu::art::slider_knob, play::menu::art::checkbox, play::menu::art::check_mark,
          play::menu::art::page_border, play::menu::art::page_background,
          play::menu::art::close_button, play::combo_look::knob}) {
        add(path);
    }
    for (const std::string_view rune : play::rune_look::textures) {
        add(rune);
    }
    // Paths made from content: each fish's catch-card and Well Fed icon.
    if (const auto fish = content::fishing::read_fish_file(content::fishing::builtin_fish_text())) {
        // Reached only when the built-in text parses. If it doesn't, the function reports nothing
        // and returns the list without fish icons.
        for (const content::fishing::Fish& one : fish->fish) {
            named.push_back(content::fishing::fish_icon_path(one.icon));
        }
    }
    std::set<std::string> seen;
    // insert reports false for a path seen before, so the first occurrence stays and the order
    // holds: A, B, A becomes A, B. The set is captured by reference because the algorithm may copy
    // the predicate, and all copies must share it.
    std::erase_if(named, [&seen](const std::string& path) { return !seen.insert(path).second; });
    return named;
}

}  // namespace vornhall::art
