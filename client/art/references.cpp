/*
 * Collects the asset paths that the built-in texts name, by scanning each text for quoted strings
 * whose extension `asset_kind` knows. `builtin_reference_texts` gathers the embedded files under
 * readable names, `scan_references` reads one of them, and `builtin_references` joins the results
 * so that a path keeps the first text that named it. `sound_labels` stands apart: it walks an
 * already resolved sounds record and gathers its labels through a set.
 */
#include "client/art/references.hpp"

#include <set>

#include "content/builtin/builtin_texts.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/scenery/builtin_scenery.hpp"
#include "content/scenery/texture_size.hpp"
#include "content/sounds/builtin_sounds.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::art {

namespace {

// The name is `what`, a space and the file's path, so "class" and "druid.ron" give "class
// druid.ron". The bytes are viewed, not copied, so they must outlive `texts`.
void add_files(std::vector<ReferenceText>& texts, std::string_view what,
               std::span<const EmbeddedFile> files) {
    for (const EmbeddedFile& file : files) {
        texts.push_back({std::string(what) + " " + std::string(file.path), file.bytes});
    }
}

}  // namespace

std::vector<AssetReference> scan_references(const ReferenceText& text) {
    std::vector<AssetReference> found;
    std::set<std::string> seen;
    const std::string_view t = text.text;
    std::size_t i = 0;
    while (i < t.size()) {
        // Tested only outside a quote, so a "//" inside a quoted path is kept. A comment on the
        // last line may have no newline, and the `npos` from `find` then ends the loop.
        if (t.compare(i, 2, "//") == 0) {
            i = t.find('\n', i);
            continue;
        }
        if (t[i] != '"') {
            ++i;
            continue;
        }
        std::string quoted;
        // A backslash is dropped and the character after it is taken as it is, so an escaped quote
        // doesn't end the text.
        for (++i; i < t.size() && t[i] != '"'; ++i) {
            if (t[i] == '\\' && i + 1 < t.size()) {
                ++i;
            }
            quoted += t[i];
        }
        // Steps over the closing quote, which would otherwise open the next text.
        ++i;
        const std::optional<AssetKind> kind = asset_kind(quoted);
        if (kind && seen.insert(quoted).second) {
            found.push_back({quoted, *kind, text.name});
        }
    }
    return found;
}

std::vector<ReferenceText> builtin_reference_texts() {
    std::vector<ReferenceText> texts;
    add_files(texts, "rules", content::builtin_rules_files());
    add_files(texts, "class", content::builtin_class_files());
    add_files(texts, "map", content::builtin_map_texts());
    add_files(texts, "scenery", content::scenery::builtin_scenery_texts());
    add_files(texts, "fish", content::fishing::builtin_fish_files());
    add_files(texts, "sounds", content::sounds::builtin_sounds_files());
    add_files(texts, "visuals", content::builtin_visuals_files());
    add_files(texts, "texture-size list", content::scenery::builtin_texture_size_files());
    return texts;
}

std::vector<AssetReference> builtin_references() {
    std::vector<AssetReference> all;
    std::set<std::string> seen;
    for (const ReferenceText& text : builtin_reference_texts()) {
        for (AssetReference& reference : scan_references(text)) {
            if (seen.insert(reference.path).second) {
                all.push_back(std::move(reference));
            }
        }
    }
    return all;
}

std::vector<std::string> sound_labels(const content::sounds::ResolvedSounds& sounds) {
    std::set<std::string> labels;
    // Labels that may be unset go through here; the tables further down hold plain labels and
    // insert them directly.
    const auto add = [&labels](const std::optional<std::string>& label) {
        if (label) {
            labels.insert(*label);
        }
    };
    for (const auto& single :
         {sounds.crit, sounds.click, sounds.match_found, sounds.error, sounds.victory,
          sounds.defeat, sounds.rating_chime, sounds.footstep}) {
        add(single);
    }
    for (const auto& [id, class_sounds] : sounds.classes) {
        add(class_sounds.blow);
    }
    for (const auto& [id, blow] : sounds.strikes) {
        add(blow);
    }
    for (const auto* table : {&sounds.pulses}) {
        for (const auto& [id, row] : *table) {
            labels.insert(row);
        }
    }
    for (const auto& [id, row] : sounds.pets) {
        labels.insert(row);
    }
    for (const auto& [id, row] : sounds.goes_off) {
        labels.insert(row);
    }
    for (const auto& [name, callout] : sounds.callouts) {
        labels.insert(callout.row);
    }
    return {labels.begin(), labels.end()};
}

}  // namespace vornhall::art
