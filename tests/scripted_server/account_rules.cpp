/*
 * Validates the values of account calls and builds the records and rows derived from them, keeping
 * no state between calls. A failed check returns a Refusal built by refuse, and the first rule
 * broken decides which one, so the order of tests within a function is part of its behaviour. The
 * build helpers check names against the content pack, and apply_changes strings them together on a
 * copy of the hero, which the caller receives only when every step has passed. The standings are
 * computed from fixed names and row numbers, so equal arguments give equal rows.
 */
#include "tests/scripted_server/account_rules.hpp"

#include <algorithm>
#include <array>
#include <tuple>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"
#include "engine/ron/value.hpp"

#include "content/pack/lookups.hpp"

namespace vornhall::scripted::account_rules {

namespace {

// Both ends are inclusive. Name and e-mail lengths are compared with byte counts, password lengths
// with the result of count_scalar_values.
constexpr std::size_t shortest_name = 3;
constexpr std::size_t longest_name = 16;
constexpr std::size_t shortest_password = 8;
constexpr std::size_t longest_password = 128;
constexpr std::size_t longest_email = 254;
/// The most utilities a hero takes.
constexpr std::size_t most_utilities = 2;
/// The longest bar a hero keeps.
constexpr std::size_t longest_loadout = 24;

/// The players of the fixed standings.
constexpr std::array<std::string_view, 30> standing_names{
    "Arathel", "Brindle", "Corvane", "Dusk",    "Elowen", "Fenwick", "Garrow", "Hollis",
    "Isolde",  "Jorrun",  "Kestrel", "Lunet",   "Maelis", "Norrow",  "Oswin",  "Pell",
    "Quillon", "Rhosyn",  "Sable",   "Tamsin",  "Ulric",  "Vesna",   "Wystan", "Xanthe",
    "Yorick",  "Zephyr",  "Aubrin",  "Bellamy", "Cinder", "Delphine"};

// Refusal keeps the code as a view, so it must refer to text that outlives the refusal; the
// callers here pass string literals. The message is owned and may be built on the spot.
Refusal refuse(std::string_view code, std::string message, unsigned status = 400) {
    return Refusal{status, code, std::move(message)};
}

// Changes only the bytes A to Z, whatever the locale; the bytes of multi-byte characters pass
// through untouched.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Plain range tests also work for a negative char, which a non-ASCII byte can be; std::isalpha
// would need a cast to unsigned char first.
bool is_ascii_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
bool is_joiner(char c) noexcept { return c == ' ' || c == '-' || c == '_'; }

/// The spec of `entry` named by its full id or its key within the class.
const content::Spec* find_spec(const content::ClassEntry& entry, std::string_view name) {
    // With the class id "mage", the key "fire" becomes "mage.fire" and matches by the second
    // comparison below. A name that is already full would become "mage.mage.fire", so it matches
    // by the first one.
    const std::string full = fmt::format("{}.{}", entry.id, name);
    for (const content::Spec& spec : entry.specs) {
        if (spec.id == name || spec.id == full) {
            return &spec;
        }
    }
    // Null means the class has no such spec. Otherwise the pointer refers into entry.specs, which
    // lets standings compare specs by address.
    return nullptr;
}

/// The key of a spec within its class ("fire" of "mage.fire").
std::string_view local_key(const content::Spec& spec) {
    // An id without a dot is its own key. The result is a view into spec.id and must not outlive
    // the spec.
    const std::size_t dot = spec.id.find('.');
    return dot == std::string::npos ? std::string_view(spec.id)
                                    : std::string_view(spec.id).substr(dot + 1);
}

// Takes its own copy because sorting would otherwise disturb the caller's order. Sorting brings
// equal names together, so "b", "a", "b" becomes "a", "b", "b" and the neighbouring pair is found.
bool has_repeats(std::vector<std::string> names) {
    std::ranges::sort(names);
    return std::ranges::adjacent_find(names) != names.end();
}

// The position of a talent in the list is its row: the first name must be a choice of the first
// row, and so on. An empty list passes even without a spec, so a hero without one can still be
// saved.
std::expected<void, Refusal> check_talents(const content::Spec* spec,
                                           const std::vector<std::string>& talents) {
    if (talents.empty()) {
        return {};
    }
    if (spec == nullptr) {
        return std::unexpected(refuse("invalid_talents", "choose a specialisation first"));
    }
    // This bound keeps spec->talents[row] in range in the loop below. A shorter list is accepted
    // and leaves the later rows unchosen.
    if (talents.size() > spec->talents.size()) {
        return std::unexpected(refuse(
            "invalid_talents", fmt::format("the spec has {} talent rows", spec->talents.size())));
    }
    // Rows count from 0 here and from 1 in the message, so a bad first talent is reported as row
    // 1.
    for (std::size_t row = 0; row < talents.size(); ++row) {
        const std::vector<content::Talent>& choices = spec->talents[row];
        const bool is_known = std::ranges::any_of(choices, [&](const content::Talent& talent) {
            return talent.id == talents[row] || content::spell_matches_name(talent, talents[row]);
        });
        if (!is_known) {
            return std::unexpected(
                refuse("invalid_talents", fmt::format("row {} has no such talent", row + 1)));
        }
    }
    return {};
}

// The count is tested first, then each name, then repeats, so a list of three unknown utilities is
// refused for its length.
std::expected<void, Refusal> check_utilities(const content::Pack& pack,
                                             const std::vector<std::string>& utilities) {
    if (utilities.size() > most_utilities) {
        return std::unexpected(refuse(
            "invalid_utilities", fmt::format("a hero takes at most {} utilities", most_utilities)));
    }
    for (const std::string& name : utilities) {
        if (!content::find_utility_index(pack, name)) {
            return std::unexpected(refuse("invalid_utilities", "no such utility"));
        }
    }
    if (has_repeats(utilities)) {
        return std::unexpected(refuse("invalid_utilities", "a utility is chosen twice"));
    }
    return {};
}

// Follows the same order as check_utilities. An empty loadout passes, and it is the value that
// stands for the default bar.
std::expected<void, Refusal> check_loadout(const content::Pack& pack,
                                           const std::vector<std::string>& loadout) {
    if (loadout.size() > longest_loadout) {
        return std::unexpected(refuse(
            "invalid_loadout", fmt::format("a bar holds at most {} spells", longest_loadout)));
    }
    for (const std::string& name : loadout) {
        if (!content::find_spell_id(pack, name)) {
            return std::unexpected(refuse("invalid_loadout", "the bar names no such spell"));
        }
    }
    if (has_repeats(loadout)) {
        return std::unexpected(refuse("invalid_loadout", "the bar holds a spell twice"));
    }
    return {};
}

// A missing key is refused even where null is allowed: may_be_null excuses the value, not the
// absence of the field.
std::expected<void, Refusal> check_text_member(const nlohmann::json& report, const char* key,
                                               std::size_t longest, bool may_be_null) {
    const auto found = report.find(key);
    if (found == report.end()) {
        return std::unexpected(refuse("bad_request", fmt::format("missing field `{}`", key)));
    }
    if (found->is_null() && may_be_null) {
        return {};
    }
    if (!found->is_string()) {
        return std::unexpected(refuse("bad_request", fmt::format("`{}` must be a text", key)));
    }
    // get_ref reads the string in place and throws on another type, so the is_string test has to
    // come first. A text of exactly the longest length passes.
    if (count_scalar_values(found->get_ref<const std::string&>()) > longest) {
        return std::unexpected(
            refuse("bad_request", fmt::format("`{}` is longer than {} characters", key, longest)));
    }
    return {};
}

}  // namespace

// --- Account fields ---

std::expected<std::string, Refusal> check_email(std::string_view email) {
    // A view into the argument; the returned address is a copy, so it may outlive the caller's
    // text.
    const std::string_view trimmed = trim_white_space(email);
    const std::size_t at = trimmed.find('@');
    // Requires exactly one "@" with something before it. The cast matters where char is signed: a
    // byte of 128 or more would be negative there and be taken for a control character.
    const bool is_well_formed =
        !trimmed.empty() && trimmed.size() <= longest_email && at != std::string_view::npos &&
        at > 0 && trimmed.find('@', at + 1) == std::string_view::npos &&
        std::ranges::none_of(trimmed,
                             [](char c) { return c == ' ' || static_cast<unsigned char>(c) < 32; });
    // The domain stays empty when the first tests failed. The dot test comes before domain.back(),
    // which must not be called on an empty view. The domain needs a dot inside it and no empty
    // part between dots: "a.b" passes, while "ab", ".b", "a." and "a..b" are refused.
    const std::string_view domain = is_well_formed ? trimmed.substr(at + 1) : std::string_view();
    const std::size_t dot = domain.find('.');
    if (!is_well_formed || dot == std::string_view::npos || dot == 0 || domain.back() == '.' ||
        domain.find("..") != std::string_view::npos) {
        return std::unexpected(refuse("invalid_email", "that isn't an e-mail address"));
    }
    return lower_ascii(trimmed);
}

// Letter case is kept, unlike in check_email.
std::expected<std::string, Refusal> check_display_name(std::string_view name) {
    const std::string_view trimmed = trim_white_space(name);
    const auto refused = [](std::string message) {
        return std::unexpected(refuse("invalid_display_name", std::move(message)));
    };
    // Also guarantees that front() below has a character to read.
    if (trimmed.size() < shortest_name || trimmed.size() > longest_name) {
        return refused(
            fmt::format("a display name has {} to {} characters", shortest_name, longest_name));
    }
    if (!is_ascii_letter(trimmed.front())) {
        return refused("a display name starts with a letter");
    }
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (!is_ascii_letter(c) && !is_digit(c) && !is_joiner(c)) {
            return refused("a display name holds letters, digits, spaces, - and _ only");
        }
        // Looks one character ahead, so a joiner at the end or before another joiner is refused:
        // "Ab-c" passes, "Ab-" and "Ab-_c" don't. A joiner at the start has already failed the
        // letter test.
        if (is_joiner(c) && (i + 1 == trimmed.size() || is_joiner(trimmed[i + 1]))) {
            return refused("spaces, - and _ go between letters or digits");
        }
    }
    return std::string(trimmed);
}

// Counts characters, not bytes, so a letter encoded in two bytes adds one. The password isn't
// trimmed: surrounding spaces count.
std::expected<void, Refusal> check_password(std::string_view password) {
    const std::size_t n = count_scalar_values(password);
    if (n < shortest_password) {
        return std::unexpected(
            refuse("invalid_password",
                   fmt::format("a password needs at least {} characters", shortest_password)));
    }
    if (n > longest_password) {
        return std::unexpected(
            refuse("invalid_password",
                   fmt::format("a password has at most {} characters", longest_password)));
    }
    return {};
}

// --- Heroes ---

std::vector<HeroRecord> starting_heroes(const content::Pack& pack) {
    std::vector<HeroRecord> heroes;
    for (const content::ClassEntry& entry : pack.classes) {
        HeroRecord hero;
        hero.class_name = entry.id;
        // front() needs a non-empty list; a class without specs leaves the field as HeroRecord
        // sets it.
        if (!entry.specs.empty()) {
            hero.spec = entry.specs.front().id;
        }
        heroes.push_back(std::move(hero));
    }
    return heroes;
}

// Works on a copy, so a refusal halfway through leaves the stored hero as it was.
std::expected<HeroRecord, Refusal> apply_changes(const content::Pack& pack, const HeroRecord& hero,
                                                 const BuildChanges& changes) {
    const std::optional<content::ClassId> class_id =
        content::find_class_by_name(pack, hero.class_name);
    const content::ClassEntry* entry = class_id ? content::find_class(pack, *class_id) : nullptr;
    if (entry == nullptr) {
        return std::unexpected(refuse("unknown_class", "no such class", 404));
    }
    HeroRecord next = hero;
    if (changes.spec) {
        const content::Spec* spec = find_spec(*entry, *changes.spec);
        if (spec == nullptr) {
            return std::unexpected(refuse("unknown_spec", "the class has no such spec"));
        }
        // NOTE: talents belong to their spec; a new spec without talents of its own starts bare.
        if (next.spec != spec->id) {
            // Naming the current spec again, by key or full id, keeps the talents, because the
            // comparison uses the resolved id.
            next.talents.clear();
        }
        // Stores the full id whichever form the caller used, so "fire" is saved as "mage.fire".
        next.spec = spec->id;
    }
    if (changes.talents) {
        next.talents = *changes.talents;
    }
    // Looks the spec up again because it may come from the change or from the hero. Talents are
    // checked after both fields are settled, so a spec and its talents can change in one save, and
    // kept talents are checked too.
    const content::Spec* spec = next.spec ? find_spec(*entry, *next.spec) : nullptr;
    if (std::expected<void, Refusal> talents = check_talents(spec, next.talents); !talents) {
        return std::unexpected(talents.error());
    }
    // Utilities, opener and loadout don't depend on the spec. They are checked only when the save
    // brings them; kept values aren't checked again.
    if (changes.utilities) {
        if (std::expected<void, Refusal> ok = check_utilities(pack, *changes.utilities); !ok) {
            return std::unexpected(ok.error());
        }
        next.utilities = *changes.utilities;
    }
    if (changes.opener) {
        if (!content::find_spell_id(pack, *changes.opener)) {
            return std::unexpected(refuse("bad_request", "no such opener"));
        }
        next.opener = changes.opener;
    }
    if (changes.loadout) {
        if (std::expected<void, Refusal> ok = check_loadout(pack, *changes.loadout); !ok) {
            return std::unexpected(ok.error());
        }
        next.loadout = *changes.loadout;
    }
    return next;
}

// --- Settings ---

std::expected<void, Refusal> check_settings(std::string_view text) {
    // The size is tested in bytes before parsing, which bounds the work the reader is given.
    if (text.size() > max_settings_bytes) {
        return std::unexpected(refuse(
            "invalid_settings", fmt::format("settings are at most {} bytes", max_settings_bytes)));
    }
    // The parsed value is discarded; only whether the text reads matters. Leading attributes are
    // consumed before the value, and expect_end refuses anything left after it.
    ron::Reader reader(text);
    ron::Value value;
    if (ron::Status read = reader.read_attributes(); !read) {
        return std::unexpected(refuse("invalid_settings", "the settings don't read"));
    }
    if (ron::Status read = ron::read_value(reader, value); !read) {
        return std::unexpected(refuse("invalid_settings", "the settings don't read"));
    }
    if (ron::Status end = reader.expect_end(); !end) {
        return std::unexpected(refuse("invalid_settings", "the settings don't read"));
    }
    return {};
}

// --- Standings ---

std::expected<nlohmann::json, Refusal> standings(const content::Pack& pack,
                                                 std::string_view bracket,
                                                 const std::optional<std::string>& class_key,
                                                 const std::optional<std::string>& spec_key) {
    // The order matters: a key's position becomes bracket_index, which shifts the classes, games
    // and ratings below.
    constexpr std::array<std::string_view, 4> brackets{"1v1", "2v2", "3v3", "shuffle"};
    const auto found = std::ranges::find(brackets, bracket);
    if (found == brackets.end()) {
        return std::unexpected(refuse("unknown_bracket", "no such bracket", 404));
    }
    const auto bracket_index = static_cast<std::uint32_t>(found - brackets.begin());
    const content::ClassEntry* wanted_class = nullptr;
    const content::Spec* wanted_spec = nullptr;
    if (class_key) {
        const std::optional<content::ClassId> id = content::find_class_by_name(pack, *class_key);
        wanted_class = id ? content::find_class(pack, *id) : nullptr;
        if (wanted_class == nullptr) {
            return std::unexpected(refuse("unknown_class", "no such class"));
        }
    }
    // A spec key is looked up within a class, so the class filter has to be resolved first.
    if (spec_key) {
        if (wanted_class == nullptr) {
            return std::unexpected(refuse("bad_request", "a spec filter needs a class filter"));
        }
        wanted_spec = find_spec(*wanted_class, *spec_key);
        if (wanted_spec == nullptr) {
            return std::unexpected(refuse("unknown_spec", "the class has no such spec"));
        }
    }
    nlohmann::json rows = nlohmann::json::array();
    // Without classes, the remainders and the division by pack.classes.size() below would divide
    // by zero.
    if (pack.classes.empty()) {
        return rows;
    }
    for (std::uint32_t i = 0; i < standing_names.size() && rows.size() < max_leaderboard_rows;
         ++i) {
        // Rows step through the classes, and each full round moves on to the next spec. With two
        // classes of two specs in "1v1", rows 0 and 1 show the first specs, rows 2 and 3 the
        // second, and row 4 starts over. Another bracket shifts the classes by its index.
        const content::ClassEntry& entry = pack.classes[(i + bracket_index) % pack.classes.size()];
        const content::Spec* spec =
            entry.specs.empty() ? nullptr
                                : &entry.specs[(i / pack.classes.size()) % entry.specs.size()];
        // Compares addresses, so find_class must return a pointer into pack.classes. A skipped row
        // still uses up its i, so a player has the same figures with or without a filter.
        if ((wanted_class != nullptr && &entry != wanted_class) ||
            (wanted_spec != nullptr && spec != wanted_spec)) {
            continue;
        }
        // Games lie between 40 and 129, and the share of wins falls from 70 percent by one point a
        // row. Row 3 of "2v2" gets 40 + 56 = 96 games, 96 * 67 / 100 = 64 wins and a rating of
        // 2400 + 35 - 69 = 2366. Ratings drop by 23 a row, which gives the best-first order
        // without sorting. With 30 names the subtraction stays far above zero; a much longer list
        // would wrap the unsigned rating.
        const std::uint32_t games = 40 + (i * 17 + bracket_index * 5) % 90;
        const std::uint32_t wins = games * (70 - i) / 100;
        rows.push_back(
            {{"name", std::string(standing_names[i])},
             {"class", entry.id},
             {"spec", spec != nullptr ? nlohmann::json(std::string(local_key(*spec))) : nullptr},
             {"rating", 2400 + bracket_index * 35 - i * 23},
             {"games", games},
             {"wins", wins}});
    }
    return rows;
}

// --- Crash reports ---

std::expected<void, Refusal> check_crash_report(const nlohmann::json& report) {
    if (!report.is_object()) {
        return std::unexpected(refuse("bad_request", "a crash report is a JSON object"));
    }
    // Fields are checked in this order and the first failure is returned. Only "detail" may be
    // null, and members not listed here are ignored.
    for (const auto& [key, longest, may_be_null] :
         {std::tuple{"version", 40, false}, std::tuple{"platform", 40, false},
          std::tuple{"kind", 40, false}, std::tuple{"message", 1000, false},
          std::tuple{"detail", 12000, true}}) {
        if (std::expected<void, Refusal> ok =
                check_text_member(report, key, static_cast<std::size_t>(longest), may_be_null);
            !ok) {
            return ok;
        }
    }
    const auto at = report.find("at");
    if (at == report.end()) {
        return std::unexpected(refuse("bad_request", "missing field `at`"));
    }
    // In parsed JSON, a negative number or a fraction isn't held as an unsigned integer, so -1 and
    // 1.5 are refused while 0 passes.
    if (!at->is_null() && !at->is_number_unsigned()) {
        return std::unexpected(refuse("bad_request", "`at` must be whole seconds or null"));
    }
    return {};
}

}  // namespace vornhall::scripted::account_rules
