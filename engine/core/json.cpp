#include "engine/core/json.hpp"

#include <functional>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace vornhall {
namespace {

using nlohmann::json;

/// Whether a key may be named in an error: a short snake_case name, as the keys readers
/// know are; any other text from the answer (a token, megabytes of it) is not repeated.
bool is_plain_name(std::string_view name) {
    constexpr std::size_t longest = 32;
    if (name.empty() || name.size() > longest) {
        return false;
    }
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
            return false;
        }
    }
    return true;
}

/// The parser's closing "; expected {token}" of a message, when it has one (its token names
/// are a fixed list); empty otherwise.
std::string_view expected_suffix(std::string_view what) {
    constexpr std::string_view tokens[] = {
        "<uninitialized>", "true literal", "false literal",  "null literal",
        "string literal",  "number literal", "'['",          "'{'",
        "']'",             "'}'",            "':'",          "','",
        "<parse error>",   "end of input",   "'[', '{', or a literal", "unknown token",
    };
    for (const std::string_view token : tokens) {
        const std::string suffix = fmt::format("; expected {}", token);
        if (what.ends_with(suffix)) {
            return what.substr(what.size() - suffix.size());
        }
    }
    return {};
}

// Builds the value like nlohmann's own DOM reader, refusing repeated keys and deep nesting.
class StrictReader {
public:
    StrictReader(std::string_view text, const char* const* furthest) noexcept
        : text_(text), furthest_(furthest) {}

    bool null() { return add(json(nullptr)); }
    bool boolean(bool value) { return add(json(value)); }
    bool number_integer(json::number_integer_t value) { return add(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return add(json(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) {
        return add(json(value));
    }
    bool string(json::string_t& value) { return add(json(std::move(value))); }
    bool binary(json::binary_t& value) { return add(json(std::move(value))); }

    bool start_object(std::size_t) { return open(json::object()); }
    bool key(json::string_t& name) {
        if (!keys_.back().insert(name).second) {
            error_ = is_plain_name(name)
                         ? fmt::format("duplicate field `{}` at {}", name, position())
                         : fmt::format("duplicate field at {}", position());
            return false;
        }
        member_ = &(*containers_.back())[name];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& fault) {
        error_ = describe_json_fault(fault);
        return false;
    }

    [[nodiscard]] json take_value() { return std::move(root_); }
    [[nodiscard]] const std::string& error() const noexcept { return error_; }

private:
    std::string position() const {
        return json_position(text_, static_cast<std::size_t>(*furthest_ - text_.data()));
    }

    // Places a value where the next one belongs; returns where it now lives.
    json* place(json value) {
        if (containers_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json* container = containers_.back();
        if (container->is_array()) {
            container->push_back(std::move(value));
            return &container->back();
        }
        *member_ = std::move(value);
        return member_;
    }

    bool add(json value) {
        place(std::move(value));
        return true;
    }

    bool open(json empty) {
        if (containers_.size() >= max_json_depth) {
            error_ = fmt::format("nesting deeper than {} levels at {}", max_json_depth, position());
            return false;
        }
        const bool is_object = empty.is_object();
        containers_.push_back(place(std::move(empty)));
        if (is_object) {
            keys_.emplace_back();
        }
        return true;
    }

    bool close() {
        if (containers_.back()->is_object()) {
            keys_.pop_back();
        }
        containers_.pop_back();
        return true;
    }

    std::string_view text_;
    const char* const* furthest_;
    json root_;
    std::vector<json*> containers_;
    std::vector<std::set<std::string, std::less<>>> keys_;
    json* member_ = nullptr;
    std::string error_;
};

}  // namespace

std::string json_position(std::string_view text, std::size_t end) {
    const std::size_t last = end == 0 ? 0 : end - 1;
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < last && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return fmt::format("line {}, column {}", line, last - line_start + 1);
}

std::string describe_json_fault(const nlohmann::detail::exception& fault) {
    // NOTE: drop the library's "[json.exception.parse_error.101] " tag; the rest names the
    // fault and its line and column.
    std::string_view what = fault.what();
    if (const std::size_t tag_end = what.find("] ");
        !what.empty() && what.front() == '[' && tag_end != std::string_view::npos) {
        what.remove_prefix(tag_end + 2);
    }
    // NOTE: the library quotes the token it read last, which may be any part of the text (a
    // secret cut off in the middle, or megabytes of it); the fixed words before it say where
    // and what went wrong.
    if (const std::size_t quoted = what.find("; last read: '"); quoted != std::string_view::npos) {
        std::string described(what.substr(0, quoted));
        described += expected_suffix(what);
        return described;
    }
    return std::string(what);
}

std::expected<json, std::string> parse_json_strict(std::string_view text) {
    const char* furthest = text.data();
    StrictReader reader(text, &furthest);
    const bool accepted = sax_parse_tracked(text, reader, furthest);
    if (!accepted) {
        if (reader.error().empty()) {
            return std::unexpected("the JSON text is unreadable");
        }
        return std::unexpected(reader.error());
    }
    return reader.take_value();
}

}  // namespace vornhall
