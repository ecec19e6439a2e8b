// The built-in visuals text mangled at random: bytes changed, lines dropped, lines doubled.
// However it is mangled, reading and resolving it ends in a reading failure, a broken rule or
// a whole record, never in a crash or a hang.

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/builtin/tests/builtin_visuals_fixture.hpp"

namespace vornhall::content::builtin_visuals {
namespace {

/// The text split into its lines, each with its newline.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size() - 1);
        lines.push_back(text.substr(0, end + 1));
        text.remove_prefix(end + 1);
    }
    return lines;
}

/// A few bytes of the text replaced, each by one of the characters that matter to the reader
/// or by any byte at all.
std::string with_changed_bytes(std::string_view text, std::mt19937& random) {
    static constexpr std::string_view telling = "(){}[],:\"\\.-0123456789eESN_ /\n";
    std::string mutant(text);
    const int changes = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < changes; ++i) {
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, mutant.size() - 1)(random);
        if (random() % 2 == 0) {
            mutant[at] = telling[random() % telling.size()];
        } else {
            mutant[at] = static_cast<char>(random() % 256);
        }
    }
    return mutant;
}

/// The text with one run of up to three lines dropped, or doubled in place.
std::string with_lines_dropped_or_doubled(std::string_view text, bool doubled,
                                          std::mt19937& random) {
    const std::vector<std::string_view> lines = lines_of(text);
    const std::size_t first =
        std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(random);
    const std::size_t run = std::min<std::size_t>(1 + random() % 3, lines.size() - first);
    std::string mutant;
    mutant.reserve(text.size() + 512);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool in_run = i >= first && i < first + run;
        if (!in_run || doubled) {
            mutant += lines[i];
        }
        if (in_run && doubled && i + 1 == first + run) {
            for (std::size_t j = first; j < first + run; ++j) {
                mutant += lines[j];
            }
        }
    }
    return mutant;
}

TEST(BuiltinVisuals, EndEveryMangledTextInAFailureOrAWholeRecord) {
    const std::string_view text = builtin_visuals_text();
    std::mt19937 random(20240611u);
    // Outcomes by mutation (changed bytes, dropped lines, doubled lines): read, broken, whole.
    std::array<std::array<int, 3>, 3> outcomes{};
    constexpr int rounds = 300;
    for (int kind = 0; kind < 3; ++kind) {
        for (int round = 0; round < rounds; ++round) {
            const std::string mutant = kind == 0 ? with_changed_bytes(text, random)
                                                 : with_lines_dropped_or_doubled(text, kind == 2,
                                                                                 random);
            const std::expected<visuals::Visuals, ContentError> parsed =
                visuals::parse_visuals(mutant, pack());
            if (parsed) {
                ++outcomes[kind][2];
                continue;
            }
            const ContentErrorKind failure = parsed.error().kind;
            ASSERT_TRUE(failure == ContentErrorKind::Parse || failure == ContentErrorKind::Invalid)
                << fmt_content_error(parsed.error());
            ++outcomes[kind][failure == ContentErrorKind::Parse ? 0 : 1];
        }
    }
    constexpr const char* kinds[] = {"changed bytes", "dropped lines", "doubled lines"};
    for (int kind = 0; kind < 3; ++kind) {
        std::printf("%-14s unreadable %3d  broken %3d  whole %3d\n", kinds[kind],
                    outcomes[kind][0], outcomes[kind][1], outcomes[kind][2]);
    }
    // The mangling reaches the reader: changed bytes break some texts and lose others.
    EXPECT_GT(outcomes[0][0], 0);
    EXPECT_GT(outcomes[1][0] + outcomes[1][1], 0);
}

}  // namespace
}  // namespace vornhall::content::builtin_visuals
