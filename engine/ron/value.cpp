/*
 * Parses RON text into a `Value` tree, compares two trees and writes a tree back as text. Parsing
 * is recursive descent: `walk_value` picks a form from the next character or word, and the forms
 * that nest come back to it for their inner values. `read_value` and `skip_checked_value` start
 * the same walk and differ in the pointer they pass. The first error ends the walk, so a failed
 * read can leave a partly filled tree. Items stay in source order, which both comparison and
 * writing rely on.
 */
#include "engine/ron/value.hpp"

#include <cmath>
#include <cstring>

#include "engine/ron/read.hpp"

namespace vornhall::ron {

namespace {

// NOTE: one walker serves reading a tree and skipping a value, so a skipped value is held
// to exactly the grammar a read one is; with no tree to fill (`out` null) nothing is built.

[[nodiscard]] Status walk_value(Reader& reader, Value* out);

/// The next item's place in `out`, or null when skipping.
[[nodiscard]] Value* next_slot(Value* out) { return out ? &out->items.emplace_back() : nullptr; }

void set_kind(Value* out, Value::Kind kind) {
    if (out) {
        out->kind = kind;
    }
}

[[nodiscard]] Status walk_number(Reader& reader, Value* out) {
    Result<Reader::NumberToken> token = reader.read_number_token();
    if (!token) {
        return std::unexpected(token.error());
    }
    // The token settles the form before any conversion, so `1.0` and `1` become different kinds
    // and `same_value` never treats them as equal.
    if (token->is_float) {
        Result<double> number = reader.float_value(*token);
        if (!number) {
            return std::unexpected(number.error());
        }
        if (out) {
            out->kind = Value::Kind::Float;
            out->number = *number;
        }
        return {};
    }
    Result<std::uint64_t> magnitude = reader.integer_magnitude(*token, "an integer");
    if (!magnitude) {
        return std::unexpected(magnitude.error());
    }
    // NOTE: negative integers are kept within the 64-bit signed range so that every tree
    // read can be written back.
    if (token->negative && *magnitude > (std::uint64_t{1} << 63)) {
        // A magnitude of exactly 2^63 passes, because it is the magnitude of INT64_MIN; 2^63 + 1
        // with a minus sign fails. Without a sign the full unsigned 64-bit range is accepted.
        return reader.fail_at(token->start, "integer below the 64-bit signed range");
    }
    if (out) {
        out->kind = Value::Kind::Integer;
        // `-0` is stored as plain zero, so it equals `0` in `same_value` and is written without a
        // sign.
        out->negative = token->negative && *magnitude != 0;
        out->magnitude = *magnitude;
    }
    return {};
}

/// The contents of `(...)` after an optional name: a unit, a tuple or a struct. Every
/// element of a struct must be a named field and every element of a tuple a bare value.
[[nodiscard]] Status walk_parenthesised(Reader& reader, Value* out, bool is_named) {
    if (Status s = open_group(reader, '('); !s) {
        return s;
    }
    // Decided once, from what follows the opening bracket, and then applied to all the items. A
    // group cannot switch between fields and bare values halfway.
    const bool is_struct = reader.next_is_field_name();
    set_kind(out, is_struct ? Value::Kind::Struct : Value::Kind::Tuple);
    bool is_empty = true;
    for (bool first = true;; first = false) {
        Result<bool> more = next_item(reader, ')', first);
        // Two layers are tested here: the outer result tells whether reading failed, the inner
        // flag whether another item follows.
        if (!more) {
            return std::unexpected(more.error());
        }
        if (!*more) {
            break;
        }
        is_empty = false;
        if (is_struct) {
            Result<std::string_view> name = reader.read_identifier();
            if (!name) {
                return std::unexpected(name.error());
            }
            if (out) {
                // The name is copied into the tree before its value is read, which keeps
                // `field_names[i]` in step with `items[i]`.
                out->field_names.emplace_back(*name);
            }
            if (Status s = reader.expect(':'); !s) {
                return s;
            }
        }
        // The slot pointer stays valid during the nested walk, since that walk grows the child's
        // own `items`. The next append to `out->items` may move the elements, so a slot must not
        // be kept past its own walk.
        if (Status s = walk_value(reader, next_slot(out)); !s) {
            return s;
        }
    }
    // Only an unnamed empty group becomes a unit. With a name, as in `A()`, the group form is
    // kept, so it is not confused with the bare identifier `A`.
    if (!is_named && is_empty) {
        set_kind(out, Value::Kind::Unit);
    }
    return {};
}

[[nodiscard]] Status walk_map(Reader& reader, Value* out) {
    set_kind(out, Value::Kind::Map);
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
        if (Status s = walk_value(reader, next_slot(out)); !s) {
            return s;
        }
        if (Status s = reader.expect(':'); !s) {
            return s;
        }
        // Key and value take consecutive slots: `{1: 2, 3: 4}` gives the items 1, 2, 3, 4.
        // Duplicate keys are neither merged nor rejected here.
        if (Status s = walk_value(reader, next_slot(out)); !s) {
            return s;
        }
    }
}

/// `Some` has been read: `Some(value)`, or the bare identifier `Some`.
[[nodiscard]] Status walk_some(Reader& reader, Value* out) {
    // Without a bracket the word is kept as an ordinary name. `write_identifier` later writes it
    // as `r#Some`, as it counts as a keyword there.
    if (reader.peek() != '(') {
        if (out) {
            out->kind = Value::Kind::Identifier;
            out->text = "Some";
        }
        return {};
    }
    set_kind(out, Value::Kind::Some);
    if (Status s = open_group(reader, '('); !s) {
        return s;
    }
    if (Status s = walk_value(reader, next_slot(out)); !s) {
        return s;
    }
    return end_some(reader);
}

[[nodiscard]] Status walk_value(Reader& reader, Value* out) {
    const char c = reader.peek();
    if (c == '(') {
        return walk_parenthesised(reader, out, false);
    }
    if (c == '[') {
        set_kind(out, Value::Kind::List);
        // The callback appends a fresh slot on each call, so elements land in `items` in the order
        // they are read.
        return read_list(reader, [&](Reader& r) { return walk_value(r, next_slot(out)); });
    }
    if (c == '{') {
        return walk_map(reader, out);
    }
    if (c == '\'') {
        Result<char32_t> ch = reader.read_char();
        if (!ch) {
            return std::unexpected(ch.error());
        }
        if (out) {
            out->kind = Value::Kind::Char;
            out->character = *ch;
        }
        return {};
    }
    // A leading `r` can open a raw string or a name, so the reader is asked which one it is before
    // the text is treated as a string.
    if (c == '"' || (c == 'r' && !reader.next_is_identifier())) {
        set_kind(out, Value::Kind::String);
        std::string scratch;
        // When skipping, the contents still go through the reader's string decoding, into a
        // scratch buffer that is then dropped.
        return reader.read_string_into(out ? out->text : scratch);
    }
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
        return walk_number(reader, out);
    }
    // An empty optional compares unequal to all the literals below, so text that starts no name
    // falls through to `read_identifier` and its error path.
    const std::optional<std::string_view> word = reader.peek_identifier();
    // The first character is checked along with the word, so text such as `r#inf` is not taken for
    // a number, whatever word was peeked.
    if ((c == 'i' && word == "inf") || (c == 'N' && word == "NaN")) {
        return walk_number(reader, out);
    }
    if ((word == "true" || word == "false") && reader.consume_word(*word)) {
        if (out) {
            out->kind = Value::Kind::Bool;
            out->boolean = word == "true";
        }
        return {};
    }
    if (word == "None" && reader.consume_word("None")) {
        set_kind(out, Value::Kind::None);
        return {};
    }
    if (word == "Some" && reader.consume_word("Some")) {
        return walk_some(reader, out);
    }
    Result<std::string_view> name = reader.read_identifier();
    if (!name) {
        // The identifier error is replaced because a name is just the last form tried; at this
        // point any kind of value would have been accepted.
        return reader.fail_expected("a value");
    }
    if (out) {
        // Stored before the bracket is looked at. `walk_parenthesised` leaves `text` alone, so the
        // name survives as the tuple or struct name.
        out->text = *name;
    }
    if (reader.peek() == '(') {
        return walk_parenthesised(reader, out, true);
    }
    set_kind(out, Value::Kind::Identifier);
    return {};
}

[[nodiscard]] bool same_float(double a, double b) noexcept {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    // `==` holds for 0.0 and -0.0, so the sign bit is what tells them apart. NaN has been dealt
    // with above, where its sign is ignored.
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

namespace detail {

Status skip_checked_value(Reader& reader) { return walk_value(reader, nullptr); }

}  // namespace detail

bool same_value(const Value& a, const Value& b) noexcept {
    // Equal item counts are established first, which lets the loop below index both vectors with
    // one counter.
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
            // The cases fall through from the most specific form to the least: a struct compares
            // field names, then its name, then its items; a tuple joins at the name.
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
            // Items are compared by position, so maps or structs with the same entries in another
            // order are different.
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
    // The walk appends to `items` and `field_names` and sets only the members its form uses, so
    // leftovers from an earlier value have to be cleared first.
    out = Value{};
    return walk_value(reader, &out);
}

void write_value(Writer& writer, const Value& value) {
    switch (value.kind) {
        case Value::Kind::Unit: writer.write_unit(); return;
        case Value::Kind::Bool: writer.write_bool(value.boolean); return;
        case Value::Kind::Char: writer.write_char(value.character); return;
        case Value::Kind::String: writer.write_string(value.text); return;
        case Value::Kind::Integer:
            if (value.negative) {
                // 2^63 has no positive signed counterpart, so negating it after a cast would
                // overflow; it is mapped to INT64_MIN directly. Smaller magnitudes are cast and
                // negated, 3 becoming -3.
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
            // A `Some` must hold an item; `at` throws std::out_of_range on a hand-built one
            // without it.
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
            // Keys and values go out in one flat run. The writer tells them apart by counting, so
            // `items` must hold complete pairs.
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
                // `field` has to come before the value, as it writes the separator and the name. A
                // tree with fewer names than items makes `at` throw.
                writer.field(value.field_names.at(i));
                write_value(writer, value.items[i]);
            }
            writer.end_record();
            return;
    }
}

}  // namespace vornhall::ron
