#include "engine/ron/value.hpp"

#include <cmath>
#include <cstring>

#include "engine/ron/read.hpp"

namespace vornhall::ron {

namespace {

[[nodiscard]] Status read_number(Reader& reader, Value& out) {
    Result<Reader::NumberToken> token = reader.read_number_token();
    if (!token) {
        return std::unexpected(token.error());
    }
    if (token->is_float) {
        Result<double> number = reader.float_value(*token);
        if (!number) {
            return std::unexpected(number.error());
        }
        out.kind = Value::Kind::Float;
        out.number = *number;
        return {};
    }
    Result<std::uint64_t> magnitude = reader.integer_magnitude(*token, "an integer");
    if (!magnitude) {
        return std::unexpected(magnitude.error());
    }
    // NOTE: negative integers are kept within the 64-bit signed range so that every tree
    // read can be written back.
    if (token->negative && *magnitude > (std::uint64_t{1} << 63)) {
        return reader.fail_at(token->start, "integer below the 64-bit signed range");
    }
    out.kind = Value::Kind::Integer;
    out.negative = token->negative && *magnitude != 0;
    out.magnitude = *magnitude;
    return {};
}

/// The contents of `(...)` after an optional name: a unit, a tuple or a struct.
[[nodiscard]] Status read_parenthesised_value(Reader& reader, Value& out) {
    if (Status s = open_group(reader, '('); !s) {
        return s;
    }
    const bool named = !out.text.empty();
    const bool is_struct = reader.next_is_field_name();
    out.kind = is_struct ? Value::Kind::Struct : Value::Kind::Tuple;
    for (bool first = true;; first = false) {
        Result<bool> more = next_item(reader, ')', first);
        if (!more) {
            return std::unexpected(more.error());
        }
        if (!*more) {
            break;
        }
        if (is_struct) {
            Result<std::string_view> name = reader.read_identifier();
            if (!name) {
                return std::unexpected(name.error());
            }
            out.field_names.emplace_back(*name);
            if (Status s = reader.expect(':'); !s) {
                return s;
            }
        }
        if (Status s = read_value(reader, out.items.emplace_back()); !s) {
            return s;
        }
    }
    if (!named && out.items.empty()) {
        out.kind = Value::Kind::Unit;
    }
    return {};
}

[[nodiscard]] bool same_float(double a, double b) noexcept {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

bool same_value(const Value& a, const Value& b) noexcept {
    if (a.kind != b.kind || a.items.size() != b.items.size()) {
        return false;
    }
    switch (a.kind) {
        case Value::Kind::Unit:
        case Value::Kind::None:
            return true;
        case Value::Kind::Bool:
            return a.boolean == b.boolean;
        case Value::Kind::Char:
            return a.character == b.character;
        case Value::Kind::Integer:
            return a.negative == b.negative && a.magnitude == b.magnitude;
        case Value::Kind::Float:
            return same_float(a.number, b.number);
        case Value::Kind::String:
        case Value::Kind::Identifier:
            return a.text == b.text;
        case Value::Kind::Struct:
            if (a.field_names != b.field_names) {
                return false;
            }
            [[fallthrough]];
        case Value::Kind::Tuple:
            if (a.text != b.text) {
                return false;
            }
            [[fallthrough]];
        case Value::Kind::Some:
        case Value::Kind::List:
        case Value::Kind::Map:
            for (std::size_t i = 0; i < a.items.size(); ++i) {
                if (!same_value(a.items[i], b.items[i])) {
                    return false;
                }
            }
            return true;
    }
    return false;
}

Status read_value(Reader& reader, Value& out) {
    out = Value{};
    const char c = reader.peek();
    if (c == '(') {
        return read_parenthesised_value(reader, out);
    }
    if (c == '[') {
        out.kind = Value::Kind::List;
        return read_list(reader, [&](Reader& r) { return read_value(r, out.items.emplace_back()); });
    }
    if (c == '{') {
        out.kind = Value::Kind::Map;
        if (Status s = open_group(reader, '{'); !s) {
            return s;
        }
        for (bool first = true;; first = false) {
            Result<bool> more = next_item(reader, '}', first);
            if (!more) {
                return std::unexpected(more.error());
            }
            if (!*more) {
                return {};
            }
            if (Status s = read_value(reader, out.items.emplace_back()); !s) {
                return s;
            }
            if (Status s = reader.expect(':'); !s) {
                return s;
            }
            if (Status s = read_value(reader, out.items.emplace_back()); !s) {
                return s;
            }
        }
    }
    if (c == '\'') {
        out.kind = Value::Kind::Char;
        Result<char32_t> ch = reader.read_char();
        if (!ch) {
            return std::unexpected(ch.error());
        }
        out.character = *ch;
        return {};
    }
    if (c == '"' || (c == 'r' && !reader.next_is_identifier())) {
        out.kind = Value::Kind::String;
        return reader.read_string_into(out.text);
    }
    const std::optional<std::string_view> word = reader.peek_identifier();
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' ||
        (c == 'i' && word == "inf") || (c == 'N' && word == "NaN")) {
        return read_number(reader, out);
    }
    if (reader.consume_word("true") || reader.consume_word("false")) {
        out.kind = Value::Kind::Bool;
        out.boolean = word == "true";
        return {};
    }
    if (reader.consume_word("None")) {
        out.kind = Value::Kind::None;
        return {};
    }
    if (word == "Some" && reader.consume_word("Some")) {
        if (reader.peek() == '(') {
            out.kind = Value::Kind::Some;
            if (Status s = open_group(reader, '('); !s) {
                return s;
            }
            if (Status s = read_value(reader, out.items.emplace_back()); !s) {
                return s;
            }
            return end_some(reader);
        }
        out.kind = Value::Kind::Identifier;
        out.text = "Some";
        return {};
    }
    Result<std::string_view> name = reader.read_identifier();
    if (!name) {
        return reader.fail_expected("a value");
    }
    out.text = *name;
    if (reader.peek() == '(') {
        return read_parenthesised_value(reader, out);
    }
    out.kind = Value::Kind::Identifier;
    return {};
}

void write_value(Writer& writer, const Value& value) {
    switch (value.kind) {
        case Value::Kind::Unit: writer.write_unit(); return;
        case Value::Kind::Bool: writer.write_bool(value.boolean); return;
        case Value::Kind::Char: writer.write_char(value.character); return;
        case Value::Kind::String: writer.write_string(value.text); return;
        case Value::Kind::Integer:
            if (value.negative) {
                writer.write_signed(value.magnitude == (std::uint64_t{1} << 63)
                                        ? INT64_MIN
                                        : -static_cast<std::int64_t>(value.magnitude));
            } else {
                writer.write_unsigned(value.magnitude);
            }
            return;
        case Value::Kind::Float: writer.write_f64(value.number); return;
        case Value::Kind::Identifier: writer.write_identifier(value.text); return;
        case Value::Kind::None: writer.write_none(); return;
        case Value::Kind::Some:
            writer.begin_some();
            write_value(writer, value.items.at(0));
            writer.end_some();
            return;
        case Value::Kind::List:
            writer.begin_list();
            for (const Value& item : value.items) {
                write_value(writer, item);
            }
            writer.end_list();
            return;
        case Value::Kind::Map:
            writer.begin_map();
            for (const Value& item : value.items) {
                write_value(writer, item);
            }
            writer.end_map();
            return;
        case Value::Kind::Tuple:
            writer.begin_tuple(value.text);
            for (const Value& item : value.items) {
                write_value(writer, item);
            }
            writer.end_tuple();
            return;
        case Value::Kind::Struct:
            writer.begin_record(value.text);
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                writer.field(value.field_names.at(i));
                write_value(writer, value.items[i]);
            }
            writer.end_record();
            return;
    }
}

}  // namespace vornhall::ron
