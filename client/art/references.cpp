#include "client/art/references.hpp"

#include <set>

#include "content/builtin/builtin_texts.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::art {

namespace {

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
        if (t.compare(i, 2, "//") == 0) {
            i = t.find('\n', i);
            continue;
        }
        if (t[i] != '"') {
            ++i;
            continue;
        }
        std::string quoted;
        for (++i; i < t.size() && t[i] != '"'; ++i) {
            if (t[i] == '\\' && i + 1 < t.size()) {
                ++i;
            }
            quoted += t[i];
        }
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
    add_files(texts, "fish", content::fishing::builtin_fish_files());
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

}  // namespace vornhall::art
