#include "content/sequence_names.hpp"

#include <array>

#include "engine/core/unicode.hpp"

namespace vornhall::content {

namespace {

/// Longest idle stand, in milliseconds.
constexpr std::uint32_t longest_idle_stand = 7000;

/// Words that make a stand special, tested in this order.
constexpr std::array<std::string_view, 15> special_words = {
    "victory", "channel", "ready", "alternate", "defend", "swim",   "hit",   "lumber",
    "gold",    "work",    "first", "second",    "third",  "fourth", "fifth",
};

char lower_ascii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string normalize_words(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_word = false;
    bool pending_space = false;
    for (const Utf8Step& step : code_points(text)) {
        if (step.is_valid && is_white_space(step.code_point)) {
            in_word = false;
            continue;
        }
        if (!in_word) {
            pending_space = !out.empty();
            in_word = true;
        }
        if (pending_space) {
            out.push_back(' ');
            pending_space = false;
        }
        for (const char c : text.substr(step.offset, step.length)) {
            out.push_back(lower_ascii(c));
        }
    }
    return out;
}

bool is_idle_stand(std::string_view name, std::uint32_t length) {
    if (name.empty()) {
        return false;
    }
    std::string lowered(name);
    for (char& c : lowered) {
        c = lower_ascii(c);
    }
    if (!lowered.starts_with("stand")) {
        return false;
    }
    for (const std::string_view word : special_words) {
        if (lowered.find(word) != std::string::npos) {
            return false;
        }
    }
    return length <= longest_idle_stand;
}

}  // namespace vornhall::content
