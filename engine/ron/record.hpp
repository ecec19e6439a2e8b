#pragma once
// Records described as tables: a record reader is a list of its fields in declared
// order, each bound to a member, required or taking the member's default.
//
//     struct AutoAttackDef {
//         float damage = 0.0f;
//         std::optional<float> projectile_speed;   // default: none
//         bool starts_on_use = true;               // default: true
//     };
//     constexpr ron::Field<AutoAttackDef> auto_attack_fields[] = {
//         ron::required<&AutoAttackDef::damage>("damage"),
//         ron::with_default<&AutoAttackDef::projectile_speed>("projectile_speed"),
//         ron::with_default<&AutoAttackDef::starts_on_use>("starts_on_use"),
//     };
//     constexpr ron::RecordDesc<AutoAttackDef> auto_attack_desc{"AutoAttackDef",
//     auto_attack_fields}; ron::Status read_value(ron::Reader& r, AutoAttackDef& out) {
//         return ron::read_record(r, auto_attack_desc, out);
//     }
//     void write_value(ron::Writer& w, const AutoAttackDef& value) {
//         ron::write_record(w, auto_attack_desc, value);
//     }
//
// Reading a record: an optional record name (which must be the record's own), `(`, pairs
// of field name, `:` and value in any order with commas between (one after the last
// allowed), `)`. Errors, each at the offending token:
//   "Expected struct `AuraDef` but found `FormDef`"
//   "Expected opening `(` for struct `AuraDef`, found `1`"
//   "Unexpected field named `speed` in `AutoAttackDef`, expected one of `damage`, ..."
//   "Unexpected duplicate field named `harmful` in `AuraDef`"   (before its value is read)
//   "Expected comma, found `speed`"                 (no comma between two fields)
//   "Expected closing `)`, found end of text"
//   "Unexpected missing field named `interval` in `AutoAttackDef`"  (the first in declared
//                                                                    order, at `)`)
// With `UnknownFields::Skip` an undeclared field's value is skipped instead.
// A member not given keeps the value it had, so defaults are the struct's member
// initialisers; start from a default-constructed record.

#include <cassert>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/ron/read.hpp"
#include "engine/ron/writer.hpp"

namespace vornhall::ron {

/// What a record does with a field name it does not declare.
enum class UnknownFields {
    /// Fail, listing the declared names (content records).
    Refuse,
    /// Skip the field and its value (settings, history and session files).
    Skip,
};

/// One declared field of record type T.
template <typename T>
struct Field {
    /// The field's name as written in the text.
    std::string_view name;
    /// A required field missing from the text fails the read.
    bool required = false;
    /// Reads the value (after the colon) into the record.
    Status (*read)(Reader&, T&) = nullptr;
    /// Writes the value of the record's field; null when the type has no writer.
    void (*write)(Writer&, const T&) = nullptr;
    /// True when `write` is set (kept apart so that it can be tested at compile time).
    bool writable = false;
    /// A second name the field is also read under (empty for none); giving both names in
    /// one record is a duplicate. Writing always uses `name`.
    std::string_view alias{};
};

/// The field `field`, also read under the name `alias`.
template <typename T>
[[nodiscard]] constexpr Field<T> with_alias(Field<T> field, std::string_view alias) {
    field.alias = alias;
    return field;
}

/// A record: its name and its fields in declared order.
template <typename T>
struct RecordDesc {
    /// The record's name: allowed before its `(` and named in field errors
    /// (for a struct variant, "Enum::Variant").
    std::string_view name;
    /// The fields in declared order (the order of error lists and of writing).
    std::span<const Field<T>> fields;
    /// What an undeclared field name does (default: fail).
    UnknownFields unknown = UnknownFields::Refuse;
};

/// The refusal of an undeclared field name `found` in the record `owner` whose declared names
/// are `expected` ("Unexpected field named `x` in `Rec`, expected one of ..."), for code that
/// matches field names against a record's declaration itself.
[[nodiscard]] std::string unknown_field_text(std::string_view found, std::string_view owner,
                                             std::span<const std::string_view> expected);

namespace detail {

template <typename M>
struct MemberTraits;
template <typename C, typename V>
struct MemberTraits<V C::*> {
    using Class = C;
    using Value = V;
};

template <auto Member>
using ClassOf = typename MemberTraits<decltype(Member)>::Class;
template <auto Member>
using ValueOf = typename MemberTraits<decltype(Member)>::Value;

// NOTE: the container writers are unconstrained templates, so whether a container can be
// written is decided by its elements.
template <typename V>
struct Writable : std::bool_constant<requires(Writer& writer, const V& value) {
    write_value(writer, value);
}> {};
template <typename T>
struct Writable<std::optional<T>> : Writable<T> {};
template <typename T, typename A>
struct Writable<std::vector<T, A>> : Writable<T> {};
template <typename T, std::size_t N>
struct Writable<std::array<T, N>> : Writable<T> {};
template <typename A, typename B>
struct Writable<std::pair<A, B>> : std::bool_constant<Writable<A>::value && Writable<B>::value> {};
template <typename... T>
struct Writable<std::tuple<T...>> : std::bool_constant<(Writable<T>::value && ...)> {};
template <typename K, typename V, typename C, typename A>
struct Writable<std::map<K, V, C, A>>
    : std::bool_constant<Writable<K>::value && Writable<V>::value> {};

template <auto Member, auto Read>
[[nodiscard]] constexpr Field<ClassOf<Member>> make_field(std::string_view name, bool required) {
    using C = ClassOf<Member>;
    using V = ValueOf<Member>;
    Field<C> field{name, required, nullptr, nullptr, false, {}};
    if constexpr (std::is_same_v<decltype(Read), std::nullptr_t>) {
        field.read = [](Reader& reader, C& record) -> Status {
            return read_value(reader, record.*Member);
        };
    } else {
        field.read = [](Reader& reader, C& record) -> Status {
            return Read(reader, record.*Member);
        };
    }
    if constexpr (Writable<V>::value) {
        field.write = [](Writer& writer, const C& record) { write_value(writer, record.*Member); };
        field.writable = true;
    }
    return field;
}

// Non-template parts of record reading.
[[nodiscard]] Status read_record_name(Reader& reader, std::string_view expected);
/// "Expected opening `(` for struct `{name}`": a record's fields without their parenthesis.
[[nodiscard]] std::string record_open_text(std::string_view name);
[[nodiscard]] std::string one_of(std::span<const std::string_view> names, std::string_view none);
[[nodiscard]] std::unexpected<Error> unknown_field(const Reader& reader, std::size_t offset,
                                                   std::string_view found, std::string_view owner,
                                                   std::span<const std::string_view> expected);
[[nodiscard]] std::unexpected<Error> duplicate_field(const Reader& reader, std::size_t offset,
                                                     std::string_view found,
                                                     std::string_view owner);
[[nodiscard]] std::unexpected<Error> missing_field(const Reader& reader, std::size_t offset,
                                                   std::string_view field, std::string_view owner);

/// Up to 64 seen-flags inline, more on the heap.
class SeenSet {
public:
    explicit SeenSet(std::size_t count) : heap_(count > 64 ? count : 0, false) {}
    [[nodiscard]] bool test(std::size_t i) const noexcept {
        return heap_.empty() ? (bits_ >> i) & 1u : static_cast<bool>(heap_[i]);
    }
    void set(std::size_t i) noexcept {
        if (heap_.empty()) {
            bits_ |= std::uint64_t{1} << i;
        } else {
            heap_[i] = true;
        }
    }

private:
    std::uint64_t bits_ = 0;
    std::vector<bool> heap_;
};

}  // namespace detail

/// A field that must be written; read with `read_value` unless `Read` names a reader
/// `Status(Reader&, Member&)`.
template <auto Member, auto Read = nullptr>
[[nodiscard]] constexpr Field<detail::ClassOf<Member>> required(std::string_view name) {
    return detail::make_field<Member, Read>(name, true);
}

/// A field that keeps the member's default when not written.
template <auto Member, auto Read = nullptr>
[[nodiscard]] constexpr Field<detail::ClassOf<Member>> with_default(std::string_view name) {
    return detail::make_field<Member, Read>(name, false);
}

/// The parenthesised fields of a record or struct variant (no name before them).
template <typename T>
[[nodiscard]] Status read_fields(Reader& reader, const RecordDesc<T>& desc, T& out) {
    if (!reader.consume('(')) {
        return reader.fail_found(detail::record_open_text(desc.name));
    }
    if (Status s = reader.enter(); !s) {
        return s;
    }
    const std::span<const Field<T>> fields = desc.fields;
    detail::SeenSet seen(fields.size());
    while (!reader.consume(')')) {
        reader.skip_blanks();
        const std::size_t at = reader.offset();
        Result<std::string_view> name = reader.read_identifier();
        if (!name) {
            return reader.fail_expected("a field name or `)`");
        }
        std::size_t index = 0;
        while (index < fields.size() && fields[index].name != *name &&
               (fields[index].alias.empty() || fields[index].alias != *name)) {
            ++index;
        }
        if (index == fields.size()) {
            if (desc.unknown == UnknownFields::Refuse) {
                std::vector<std::string_view> names;
                for (const Field<T>& field : fields) {
                    names.push_back(field.name);
                }
                return detail::unknown_field(reader, at, *name, desc.name, names);
            }
        } else if (seen.test(index)) {
            return detail::duplicate_field(reader, at, *name, desc.name);
        }
        if (Status s = reader.expect(':'); !s) {
            return s;
        }
        if (index == fields.size()) {
            if (Status s = reader.skip_value(); !s) {
                return s;
            }
        } else {
            seen.set(index);
            if (Status s = fields[index].read(reader, out); !s) {
                return s;
            }
        }
        if (!reader.consume(',')) {
            if (reader.consume(')')) {
                break;
            }
            return reader.fail_between(')');
        }
    }
    const std::size_t close = reader.offset() - 1;
    reader.leave();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].required && !seen.test(i)) {
            return detail::missing_field(reader, close, fields[i].name, desc.name);
        }
    }
    return {};
}

/// A whole record: its optional name, then its fields.
template <typename T>
[[nodiscard]] Status read_record(Reader& reader, const RecordDesc<T>& desc, T& out) {
    if (Status s = detail::read_record_name(reader, desc.name); !s) {
        return s;
    }
    return read_fields(reader, desc, out);
}

/// Writes every field of `value` in declared order, as a bare record, or as the struct
/// variant `variant(...)` when a name is given.
template <typename T>
void write_record(Writer& writer, const RecordDesc<T>& desc, const T& value,
                  std::string_view variant = {}) {
    writer.begin_record(variant);
    for (const Field<T>& field : desc.fields) {
        assert(field.write != nullptr && "every field of a written record needs write_value");
        writer.field(field.name);
        field.write(writer, value);
    }
    writer.end_record();
}

}  // namespace vornhall::ron
