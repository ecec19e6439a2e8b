/*
 * Turns an asset path into the description of a placeholder for it, going by the words in the
 * path. `place` finds the asset's kind from its extension, lowers the path and walks the `rules`
 * table from the top; the first rule of that kind that fits decides, even when its own answer is
 * none. The rules lean on word tables whose rows are also tried in order, so specific entries must
 * stand before general ones. Where no word helps, several choices fall back on a hash of the path,
 * which keeps them the same from run to run.
 */
#include "client/art/rules.hpp"

#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/hash.hpp"

namespace vornhall::art {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// --- Reading a path ---

std::string lower(std::string_view text) {
    // Only A to Z change, whatever the locale, and other bytes pass through. The word tables and
    // rules are written in lower case, so a path must come through here before it is matched.
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string_view file_name(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// The file name without its extensions.
std::string_view stem(std::string_view path) {
    const std::string_view name = file_name(path);
    // Cuts at the first dot, so "wolf.v2.mdx" gives "wolf"; with no dot `find` gives `npos` and
    // the whole name stays.
    return name.substr(0, name.find('.'));
}

bool has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

/// Whether the file name holds one of `words` anywhere.
bool names_any(std::string_view path, std::span<const std::string_view> words) {
    // Only the stem is searched, so a folder's name can't set off a word; rules that mean folders
    // use `has` on the whole path.
    const std::string_view name = stem(path);
    for (const std::string_view word : words) {
        if (has(name, word)) {
            return true;
        }
    }
    return false;
}
// Lets callers write the words in braces. The span points into the list's own array, which lives
// until the call is over.
bool names_any(std::string_view path, std::initializer_list<std::string_view> words) {
    return names_any(path, std::span<const std::string_view>(words.begin(), words.size()));
}

/// The last run of letters of the file name ("footstep" of "footstep2").
std::string_view last_word(std::string_view path) {
    const std::string_view name = stem(path);
    std::size_t end = name.size();
    // Skips digits and marks at the end, then takes letters back to the next mark: "wolf_attack2"
    // gives "attack". A name with no letters gives an empty view.
    while (end > 0 && !std::isalpha(static_cast<unsigned char>(name[end - 1]))) {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && std::isalpha(static_cast<unsigned char>(name[begin - 1]))) {
        --begin;
    }
    return name.substr(begin, end - begin);
}

/// A stable choice among `count` from a text.
std::size_t pick(std::string_view text, std::size_t count) {
    // `count` must not be zero. The choice holds only while the list keeps its length and order:
    // adding an entry can move a path to another one.
    return static_cast<std::size_t>(fnv1a64(text) % count);
}

std::uint32_t seed_of(std::string_view text) { return static_cast<std::uint32_t>(fnv1a64(text)); }

// --- Colours by word ---

struct WordColor {
    std::string_view word;
    Rgb color;
};

// The first entry found in the name wins, so order matters: "sandstone" holds both "stone" and
// "sand" and takes the colour of "stone", which stands earlier.
constexpr std::array<WordColor, 22> word_colors{{
    {"grass", {72, 118, 52}},    {"dirt", {122, 92, 62}},    {"mud", {92, 72, 52}},
    {"rock", {122, 120, 114}},   {"stone", {132, 130, 124}}, {"sand", {200, 180, 132}},
    {"snow", {232, 234, 240}},   {"ice", {190, 214, 234}},   {"road", {132, 116, 100}},
    {"cobble", {120, 114, 108}}, {"brick", {150, 80, 60}},   {"tile", {140, 128, 112}},
    {"lava", {200, 80, 30}},     {"leaves", {62, 110, 52}},  {"leaf", {62, 110, 52}},
    {"wood", {112, 82, 52}},     {"bark", {92, 70, 48}},     {"metal", {122, 126, 136}},
    {"cloth", {150, 62, 52}},    {"water", {52, 92, 122}},   {"gold", {200, 170, 70}},
    {"blight", {82, 62, 82}},
}};

/// The colour a path's words ask for, else one chosen by the path.
Rgb tint_of(std::string_view path) {
    for (const WordColor& entry : word_colors) {
        if (names_any(path, {entry.word})) {
            return entry.color;
        }
    }
    // Each channel reads the hash from a different shift and lands in 70 to 199, which fits a byte
    // and stays away from black and white. A remainder of 5, for example, gives 75.
    const std::uint64_t h = fnv1a64(path);
    return {static_cast<std::uint8_t>(70 + h % 130), static_cast<std::uint8_t>(70 + (h >> 8) % 130),
            static_cast<std::uint8_t>(70 + (h >> 16) % 130)};
}

// Halves each channel, rounding down: {72, 118, 52} becomes {36, 59, 26}.
Rgb darker(Rgb c) {
    return {static_cast<std::uint8_t>(c[0] / 2), static_cast<std::uint8_t>(c[1] / 2),
            static_cast<std::uint8_t>(c[2] / 2)};
}

// Builds the common recipe: the path's tint, its half-bright shade, a fixed pale third colour, the
// path's seed and frame 0. The result always holds a `TexturePlaceholder`, which `icon` and the
// raid marker rule rely on when they call `std::get` on it.
std::optional<Placeholder> texture(TextureKind kind, std::string_view path) {
    const Rgb tint = tint_of(path);
    return TexturePlaceholder{{kind, tint, darker(tint), {200, 200, 210}, seed_of(path), 0}};
}

/// The shape of a raid marker by its file (the triangle, the cross and the skull that the
/// callouts wear), or none for another path.
std::optional<IconGlyph> raid_marker(std::string_view path) {
    // The whole path must match, in lower case; a longer path that contains one of these gets no
    // glyph here.
    constexpr std::array<std::pair<std::string_view, IconGlyph>, 3> markers{{
        {"wow/file/137004.blp", IconGlyph::Triangle},
        {"wow/file/137007.blp", IconGlyph::Cross},
        {"wow/file/137008.blp", IconGlyph::Skull},
    }};
    for (const auto& [file, glyph] : markers) {
        if (path == file) {
            return glyph;
        }
    }
    return std::nullopt;
}

/// An icon showing what its words name (a book, a head, a scroll, a chest, a gear), else an
/// emblem.
std::optional<Placeholder> icon(std::string_view path) {
    struct WordGlyph {
        std::string_view word;
        IconGlyph glyph;
    };
    // Tried in order, and the first hit ends the search; a path with none of the words keeps the
    // recipe's default glyph.
    constexpr std::array<WordGlyph, 6> glyphs{{{"book", IconGlyph::Book},
                                              {"peasant", IconGlyph::Head},
                                              {"scroll", IconGlyph::Scroll},
                                              {"chest", IconGlyph::Chest},
                                              {"engineering", IconGlyph::Gear},
                                              {"gear", IconGlyph::Gear}}};
    std::optional<Placeholder> placed = texture(TextureKind::Icon, path);
    for (const WordGlyph& entry : glyphs) {
        if (names_any(path, {entry.word})) {
            std::get<TexturePlaceholder>(*placed).recipe.glyph = entry.glyph;
            break;
        }
    }
    return placed;
}

/// Wall, brick, ceiling and cliff surfaces by their word; any other name a plain swatch.
std::optional<Placeholder> surface(std::string_view path) {
    // The order settles names with two words: "brickwall" is brick, not wall. The colour is chosen
    // separately by `tint_of`, so "stonewall" is a wall in the colour of stone.
    if (names_any(path, {"brick"})) {
        return texture(TextureKind::Brick, path);
    }
    if (names_any(path, {"wall"})) {
        return texture(TextureKind::Wall, path);
    }
    if (names_any(path, {"ceiling", "roof", "plank"})) {
        return texture(TextureKind::Ceiling, path);
    }
    if (names_any(path, {"cliff"})) {
        return texture(TextureKind::Cliff, path);
    }
    return texture(TextureKind::Swatch, path);
}

/// Interface art by its word, drawn to be seen the way the interface draws it: a border is a
/// frame sliced in thirds with a clear middle, a background a dark surface (a button's a lighter
/// one), the quest background parchment, a button's highlight a lit rim round a faint middle,
/// any other highlight or a knob a soft disc, a check a tick, a header a plate where the dialog
/// cuts it, a panel button a framed cross; any other name none of these (a surface by its word).
std::optional<Placeholder> interface_art(std::string_view path) {
    const auto kind = [&]() -> std::optional<TextureKind> {
        if (names_any(path, {"border"})) {
            return TextureKind::Frame;
        }
        if (names_any(path, {"questbg", "parchment"})) {
            return TextureKind::Parchment;
        }
        if (names_any(path, {"background"})) {
            return TextureKind::Panel;
        }
        // Must come before the plain "highlight" test, which would turn a button's highlight into
        // a soft disc. A name such as "closebutton-highlight" also stops here rather than at the
        // panel buttons.
        if (names_any(path, {"highlight"}) && names_any(path, {"button"})) {
            return TextureKind::LitRim;
        }
        if (names_any(path, {"highlight", "knob"})) {
            return TextureKind::Glow;
        }
        if (names_any(path, {"check"})) {
            return TextureKind::Tick;
        }
        if (names_any(path, {"header"})) {
            return TextureKind::Plate;
        }
        if (names_any(path, {"minimizebutton", "closebutton"})) {
            return TextureKind::PanelButton;
        }
        return std::nullopt;
    }();
    if (!kind) {
        return surface(path);
    }
    // NOTE: the interface tints this art; a button's surface is a lighter stone than a panel's.
    const Rgb tint = *kind == TextureKind::Panel && names_any(path, {"button", "checkbox"})
                         ? Rgb{96, 90, 84}
                         : Rgb{22, 22, 27};
    // Unlike `texture`, this never asks `tint_of`, so a colour word such as "gold" has no effect
    // once a kind is found; the path's hash sets only the seed.
    return TexturePlaceholder{{*kind, tint, {140, 120, 82}, {226, 200, 140}, seed_of(path), 0}};
}

// --- Models ---

std::optional<Placeholder> figure(std::string_view name) {
    // The name must equal a variant's name exactly. An unknown name gives none, which lets
    // `unit_figure` go on to its word table.
    if (std::optional<FigureVariant> variant = find_figure_variant(name)) {
        return FigurePlaceholder{*variant};
    }
    return std::nullopt;
}

struct WordVariant {
    std::vector<std::string_view> words;
    std::string_view variant;
};

/// Creatures by what their file names call them.
const std::array<WordVariant, 8>& creature_words() {
    // Built once, on the first call. Rows are tried in order: "felhound" also holds the "hound" of
    // the beasts, so the demon row must stand above that one.
    static const std::array<WordVariant, 8> table{{
        {{"fish"}, "fish"},
        {{"scorpion", "spider", "crab", "worm", "turtle", "beetle"}, "crawler"},
        {{"sheep", "rabbit", "frog", "rat", "pig", "deer", "chicken", "critter"}, "critter"},
        {{"ward", "totem"}, "totem"},
        {{"elemental"}, "elemental"},
        {{"infernal", "golem", "abomination", "ogre"}, "brute"},
        {{"felguard", "succubus", "demon", "imp", "voidwalker", "doomguard", "felhound"}, "demon"},
        {{"wolf", "bear", "cat", "boar", "hound", "raptor", "hyena", "snake", "serpent", "dog",
          "claw"},
         "beast"},
    }};
    return table;
}

// Needs a slash on both sides, so a path that starts with "units/" doesn't count.
bool is_unit(std::string_view p) { return has(p, "/units/"); }

std::optional<Placeholder> unit_figure(std::string_view p) {
    const std::string_view name = stem(p);
    // An exact name beats the words, so a file called after a variant gets that variant even if it
    // also holds a creature's word.
    if (auto named = figure(name)) {
        return named;
    }
    for (const WordVariant& entry : creature_words()) {
        if (names_any(p, entry.words)) {
            return figure(entry.variant);
        }
    }
    if (has(p, "/undead/") && names_any(p, {"ghoul", "gargoyle", "skeleton", "zombie"})) {
        return figure("undead");
    }
    if (has(p, "/critters/")) {
        return figure("critter");
    }
    // NOTE: heroes and townsfolk not named above take a class figure chosen by their path, so
    // different units look different and the same unit always looks the same.
    return FigurePlaceholder{class_figures()[pick(p, class_figures().size())]};
}

struct WordProp {
    std::vector<std::string_view> words;
    PropKind kind;
};

const std::array<WordProp, 16>& prop_words() {
    // First match wins: a "logbridge" is a bridge, not a log.
    static const std::array<WordProp, 16> table{{
        {{"bridge"}, PropKind::Bridge},
        {{"tree", "pine", "oak", "trunk", "log"}, PropKind::Tree},
        {{"rock", "stone", "boulder", "shell", "rubble", "pebble"}, PropKind::Rock},
        {{"pillar", "column", "obelisk", "post"}, PropKind::Pillar},
        {{"tower", "spire"}, PropKind::Tower},
        {{"banner", "flag", "sign"}, PropKind::Banner},
        {{"fence", "rail"}, PropKind::Fence},
        {{"lamp", "lantern"}, PropKind::LampPost},
        {{"crate", "box", "barrel", "chest", "sack"}, PropKind::Crate},
        {{"statue"}, PropKind::Statue},
        {{"arch"}, PropKind::Arch},
        {{"plant", "bush", "flower", "grass", "shrub", "weed", "fern", "vine"}, PropKind::Plant},
        {{"gate", "door", "portcullis"}, PropKind::Gate},
        {{"lever", "switch"}, PropKind::Lever},
        {{"block", "cube", "wall", "brick", "ruin", "house"}, PropKind::Block},
        {{"effect", "glow", "orb", "trap", "portal", "smoke", "smudge"}, PropKind::Effect},
    }};
    return table;
}

std::optional<Placeholder> prop_by_word(std::string_view p) {
    // Tried before the table because a name like "shellfish" would otherwise match "shell" and
    // become a rock.
    if (names_any(p, {"fish"})) {
        return figure("fish");
    }
    for (const WordProp& entry : prop_words()) {
        if (names_any(p, entry.words)) {
            return PropPlaceholder{entry.kind};
        }
    }
    // The rule that called this is final, so a name without a known word gets no placeholder at
    // all.
    return std::nullopt;
}

// --- Sounds ---

struct WordSound {
    std::vector<std::string_view> words;
    SoundKind kind;
};

/// The sound a word calls for: the first row of words one of which it holds.
SoundKind sound_for(std::string_view word) {
    // Rows are tried in order and a word may hold the entry anywhere: "windchime" is a chime
    // because that row stands above the one with "wind".
    static const std::array<WordSound, 6> table{{
        {{"click", "button", "select", "tick", "tab", "close", "open"}, SoundKind::Click},
        {{"chime", "bell", "ding", "quest", "level", "ready", "alert", "notify", "warning",
          "victory", "found"},
         SoundKind::Chime},
        {{"hit", "impact", "thump", "punch", "fall", "death", "die", "body", "step", "land",
          "flesh", "bash", "slice", "chop", "crit", "attack", "damage"},
         SoundKind::Thump},
        {{"noise", "swoosh", "whoosh", "swing", "fire", "explode", "explosion", "burst", "cast",
          "missile", "launch", "error", "defeat"},
         SoundKind::Noise},
        {{"loop", "hum", "ambient", "ambience", "wind", "rain", "channel", "drone", "water"},
         SoundKind::Hum},
        {{"music", "theme", "song"}, SoundKind::Music},
    }};
    for (const WordSound& entry : table) {
        for (const std::string_view w : entry.words) {
            if (has(word, w)) {
                return entry.kind;
            }
        }
    }
    // NOTE: a word that holds none of the words above picks one of the sounds by itself, so
    // one name always sounds the same.
    return all_sounds()[pick(word, all_sounds().size())];
}

// Only the last word is heard, so "fire_loop1" hums for its "loop" and its "fire" plays no part.
std::optional<Placeholder> sound_by_word(std::string_view p) {
    return SoundPlaceholder{sound_for(last_word(p))};
}

// --- The table ---

const auto rules = std::to_array<PathRule>({
    // Models.
    {"a flame or fire emitter is the flame", AssetKind::Model,
     [](std::string_view p) { return names_any(p, {"fireemitter", "flame"}); },
     [](std::string_view) -> std::optional<Placeholder> {
         // This rule stands above the torch rule, so a name with both words, such as "torchflame",
         // is the flame.
         return PropPlaceholder{PropKind::Flame};
     }},
    {"a torch is a torch", AssetKind::Model,
     [](std::string_view p) { return names_any(p, {"torch"}); },
     [](std::string_view) -> std::optional<Placeholder> {
         return PropPlaceholder{PropKind::Torch};
     }},
    {"a brazier is a brazier", AssetKind::Model,
     [](std::string_view p) { return names_any(p, {"brazier"}); },
     [](std::string_view) -> std::optional<Placeholder> {
         return PropPlaceholder{PropKind::Brazier};
     }},
    {"a wall among buildings is a texture-keeping wall", AssetKind::Model,
     [](std::string_view p) { return has(p, "/buildings/") && names_any(p, {"wall"}); },
     [](std::string_view) -> std::optional<Placeholder> {
         // Must stand above the rule for props among buildings, whose word table would make a file
         // such as "wall01" a plain block.
         return PropPlaceholder{PropKind::Wall};
     }},
    {"/units/ is a figure by its name", AssetKind::Model, is_unit, unit_figure},
    {"a creature among custom models is a figure by its name", AssetKind::Model,
     [](std::string_view p) {
         // Buildings are left to the prop rule further down, even when their names hold a
         // creature's word such as "bear".
         if (!has(p, "/_custom.w3mod/") || has(p, "/buildings/")) {
             return false;
         }
         // This is the table that `unit_figure` reads, so a model that passes here finds its row
         // there and never reaches the fallback to a class figure.
         for (const WordVariant& entry : creature_words()) {
             if (names_any(p, entry.words)) {
                 return true;
             }
         }
         return false;
     },
     unit_figure},
    {"a main menu among the interface's glues is the menu scene", AssetKind::Model,
     [](std::string_view p) { return has(p, "/glues/") && names_any(p, {"mainmenu"}); },
     [](std::string_view) -> std::optional<Placeholder> {
         // Tried before the /ui/ rule, which would otherwise make a menu model lying under /ui/ an
         // effect.
         return PropPlaceholder{PropKind::MenuScene};
     }},
    {"/abilities/, /spawnmodels/, /weapons/ and /ui/ are glowing effects", AssetKind::Model,
     [](std::string_view p) {
         return has(p, "/abilities/") || has(p, "/spawnmodels/") || has(p, "/weapons/") ||
                has(p, "/ui/");
     },
     [](std::string_view) -> std::optional<Placeholder> {
         return PropPlaceholder{PropKind::Effect};
     }},
    {"/doodads/, /props/, /buildings/ and /objects/ are props by their word", AssetKind::Model,
     [](std::string_view p) {
         return has(p, "/doodads/") || has(p, "/props/") || has(p, "/buildings/") ||
                has(p, "/objects/");
     },
     prop_by_word},
    {"placeholder/models/ are props by their word", AssetKind::Model,
     [](std::string_view p) { return p.starts_with("placeholder/models/"); }, prop_by_word},
    // Textures.
    {"lightmaps/ are neutral lightmaps", AssetKind::Texture,
     [](std::string_view p) { return p.starts_with("lightmaps/"); },
     [](std::string_view p) { return texture(TextureKind::Lightmap, p); }},
    {"placeholder figure skins by their variant", AssetKind::Texture,
     [](std::string_view p) { return p.starts_with("placeholder/textures/figure_"); },
     [](std::string_view p) -> std::optional<Placeholder> {
         // Drops the seven characters of "figure_", so "figure_druid" looks up "druid". This
         // undoes what `figure_skin_path` builds.
         const std::optional<FigureVariant> v = find_figure_variant(stem(p).substr(7));
         if (!v) {
             return std::nullopt;
         }
         return TexturePlaceholder{{TextureKind::FigureSkin, v->colors.body, v->colors.cloth,
                                    v->colors.skin, seed_of(p), 0}};
     }},
    {"glow and flame textures are soft discs", AssetKind::Texture,
     [](std::string_view p) {
         return p.starts_with("placeholder/textures/") && names_any(p, {"glow", "flame"});
     },
     [](std::string_view p) { return texture(TextureKind::Glow, p); }},
    {"footprints are sole prints", AssetKind::Texture,
     [](std::string_view p) { return names_any(p, {"footprint"}); },
     [](std::string_view p) { return texture(TextureKind::Footprint, p); }},
    {"a cliff among terrain art is a cliff face", AssetKind::Texture,
     [](std::string_view p) { return has(p, "/terrainart/") && names_any(p, {"cliff"}); },
     [](std::string_view p) { return texture(TextureKind::Cliff, p); }},
    {"/terrainart/ is a tile atlas (4 columns when named small)", AssetKind::Texture,
     [](std::string_view p) { return has(p, "/terrainart/"); },
     [](std::string_view p) {
         return texture(names_any(p, {"small"}) ? TextureKind::SmallAtlas : TextureKind::TileAtlas,
                        p);
     }},
    {"a sky", AssetKind::Texture,
     [](std::string_view p) { return has(p, "/environment/sky") || names_any(p, {"sky"}); },
     [](std::string_view p) -> std::optional<Placeholder> {
         return TexturePlaceholder{
             {TextureKind::Sky, {70, 110, 170}, {90, 90, 90}, {190, 205, 220}, seed_of(p), 0}};
     }},
    {"numbered water is a water frame", AssetKind::Texture,
     [](std::string_view p) {
         // Two digits are needed at the end: "water7" doesn't fit and goes on to the later rules.
         // The casts keep `isdigit` defined where `char` is signed and the byte is above 127.
         const std::string_view name = stem(p);
         return names_any(p, {"water"}) && name.size() >= 2 &&
                std::isdigit(static_cast<unsigned char>(name[name.size() - 1])) &&
                std::isdigit(static_cast<unsigned char>(name[name.size() - 2]));
     },
     [](std::string_view p) -> std::optional<Placeholder> {
         const std::string_view name = stem(p);
         // Turns the last two digits into a number: "water07" gives 0 * 10 + 7 = 7, and "water123"
         // gives 23.
         const auto frame = static_cast<std::uint32_t>((name[name.size() - 2] - '0') * 10 +
                                                       (name[name.size() - 1] - '0'));
         // The seed is a constant instead of the path's hash, so frames with different names still
         // share one and differ only in the frame number.
         return TexturePlaceholder{
             {TextureKind::Water, {40, 90, 120}, {20, 50, 70}, {170, 210, 230}, 7, frame}};
     }},
    {"the raid markers the callouts wear are icons of their shapes", AssetKind::Texture,
     [](std::string_view p) { return raid_marker(p).has_value(); },
     [](std::string_view p) -> std::optional<Placeholder> {
         // `raid_marker` has already matched in the test above, so the second lookup holds a
         // value. This rule must come before the general "wow/" one, which would make these files
         // surfaces.
         std::optional<Placeholder> placed = texture(TextureKind::Icon, p);
         std::get<TexturePlaceholder>(*placed).recipe.glyph = *raid_marker(p);
         return placed;
     }},
    // NOTE: before the decal words, which "engineering" and "searing" would match.
    {"/commandbuttons/ and /icons/ are icons", AssetKind::Texture,
     [](std::string_view p) {
         return has(p, "/commandbuttons/") || has(p, "/icons/") || stem(p).starts_with("btn");
     },
     icon},
    {"/splats/ and decals are ring marks", AssetKind::Texture,
     [](std::string_view p) {
         return has(p, "/splats/") || names_any(p, {"splat", "decal", "ring", "mark"});
     },
     [](std::string_view p) { return texture(TextureKind::Decal, p); }},
    {"portraits", AssetKind::Texture,
     [](std::string_view p) { return has(p, "portrait"); },
     [](std::string_view p) -> std::optional<Placeholder> {
         // The town figure is worked out before `value_or` is called, even when a variant is
         // found, so `town_figures` must never be empty or the modulo in `pick` divides by zero.
         const FigureVariant v = find_figure_variant(stem(p))
                                     .value_or(town_figures()[pick(p, town_figures().size())]);
         return TexturePlaceholder{{TextureKind::Portrait, v.colors.body, v.colors.cloth,
                                    v.colors.skin, seed_of(p), 0}};
     }},
    {"interface widgets are frames, panels, glows, marks, plates and buttons by their word",
     AssetKind::Texture,
     [](std::string_view p) { return has(p, "/ui/widgets/") || p.starts_with("wow/interface/"); },
     interface_art},
    {"textures of models, interface and placeholders are surfaces by their word",
     AssetKind::Texture,
     [](std::string_view p) {
         // The last texture rule and the widest, so anything narrower must stand above it. A
         // texture that fits neither this nor an earlier rule gets no placeholder.
         return has(p, "/textures/") || has(p, "/replaceabletextures/") || has(p, "/ui/") ||
                has(p, "/interface/") || p.starts_with("wow/") || p.starts_with("placeholder/");
     },
     surface},
    // Sounds.
    {"/sound/, and sounds of units and abilities, are a sound by their last word",
     AssetKind::Sound,
     [](std::string_view p) {
         return has(p, "/sound/") || has(p, "/sounds/") || has(p, "/units/") ||
                has(p, "/abilities/") || p.starts_with("wow/file/") ||
                p.starts_with("placeholder/sound/");
     },
     sound_by_word},
});

}  // namespace

std::optional<AssetKind> asset_kind(std::string_view path) {
    const std::string p = lower(path);
    // Lightmaps count as textures whatever their extension, even with none.
    if (p.starts_with("lightmaps/")) {
        return AssetKind::Texture;
    }
    // The last dot counts, so "glow.png.mdx" is a model. If the only dot is in a folder's name,
    // the extension holds a slash and matches nothing.
    const std::size_t dot = p.find_last_of('.');
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view ext = std::string_view(p).substr(dot + 1);
    for (const std::string_view e : {"mdx", "mdl", "kyrm"}) {
        if (ext == e) {
            return AssetKind::Model;
        }
    }
    for (const std::string_view e : {"blp", "dds", "tga", "png"}) {
        if (ext == e) {
            return AssetKind::Texture;
        }
    }
    for (const std::string_view e : {"wav", "ogg", "mp3", "flac"}) {
        if (ext == e) {
            return AssetKind::Sound;
        }
    }
    return std::nullopt;
}

std::span<const PathRule> path_rules() { return rules; }

std::optional<Placeholder> place(std::string_view path) {
    const std::optional<AssetKind> kind = asset_kind(path);
    if (!kind) {
        return std::nullopt;
    }
    // The rules get views into this local string, so they may use them only during the call.
    const std::string p = lower(path);
    for (const PathRule& rule : rules) {
        // The kind is compared first, so a `fits` test need not look at the extension, and model
        // and sound rules can both claim /units/. Returning at the first fit means that a model
        // under /doodads/ with no prop word gets none, without a try at later rules.
        if (rule.kind == *kind && rule.fits(p)) {
            return rule.place(p);
        }
    }
    return std::nullopt;
}

// Searches class, pet, critter and town figures in that order and returns a copy of the first
// whose name is equal. Case counts, so `place` passes its rules lowered text.
std::optional<FigureVariant> find_figure_variant(std::string_view name) {
    for (const auto variants :
         {class_figures(), pet_figures(), critter_figures(), town_figures()}) {
        for (const FigureVariant& v : variants) {
            if (v.name == name) {
                return v;
            }
        }
    }
    return std::nullopt;
}

// Hears the whole label, not just its last word: "wolf_attack_loop" is a thump here, since
// "attack" stands in an earlier row than "loop", while a sound file of that name hums.
SoundKind label_sound(std::string_view label) { return sound_for(lower(label)); }

// The form must stay in step with the figure skin rule: "druid" gives
// "placeholder/textures/figure_druid.png", from which that rule reads "druid" back.
std::string figure_skin_path(std::string_view variant) {
    return fmt::format("placeholder/textures/figure_{}.png", variant);
}

}  // namespace vornhall::art
