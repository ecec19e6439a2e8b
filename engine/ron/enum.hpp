#pragma once
// Enumerations described as tables.
//
// Sections: Plain enumerations, Enumerations with payloads, Payload readers, Case
// factories.
//
// A plain enumeration (variants without payload) is an `enum class` and a name table in
// declared order:
//
//     enum class School : std::uint8_t { Physical, Arcane };
//     constexpr std::string_view school_names[] = {"Physical", "Arcane"};
//     ron::Status read_value(ron::Reader& r, School& out) {
//         return ron::read_unit_enum(r, "School", school_names, out);
//     }
//
// An enumeration with payloads is a type E assignable from one struct per variant (a
// `std::variant` of them is the usual choice) and a table of cases:
//
//     constexpr ron::VariantCase<ModifierDef> modifier_cases[] = {
//         ron::unit_case<modifier::Stealth>("Stealth"),               // Stealth
//         ron::value_case<&modifier::Absorb::amount>("Absorb"),         // Absorb(900)
//         ron::tuple_case<&modifier::CritVs::control,
//                         &modifier::CritVs::share>("CritVs"),         // CritVs(Stun, 0.5)
//         ron::struct_case<magic_absorb_desc>("MagicAbsorb"),          // MagicAbsorb(share: 0.75,
//         most: 2600)
//     };
//     constexpr ron::EnumDesc<ModifierDef> modifier_desc{"ModifierDef", modifier_cases};
//     ron::Status read_value(ron::Reader& r, ModifierDef& out) {
//         return ron::read_enum(r, modifier_desc, out);
//     }
//
// Names are matched whole and case-sensitively. Errors:
//   "unknown variant `stun` in `Control`, expected one of `Stun`, `Incapacitate`, ..."
//   "invalid length 1, expected tuple variant ModifierDef::CritVs with 2 elements"
// A struct variant's fields are read like a record's (record.hpp) and its errors name
// the owner as the `RecordDesc`'s name, by convention "Enum::Variant".

#include <cassert>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include "engine/ron/record.hpp"

namespace vornhall::ron {

// --- Plain enumerations ---

/// Reads a variant name and gives its place in `names`; an undeclared name fails
/// with an unknown-variant error naming `enum_name` and listing `names`.
[[nodiscard]] Result<std::size_t> read_variant_name(Reader& reader, std::string_view enum_name,
                                                    std::span<const std::string_view> names);

/// Reads a variant without payload of the `enum class` E whose values are 0, 1, ... in
/// the order of `names`.
template <typename E>
    requires std::is_enum_v<E>
[[nodiscard]] Status read_unit_enum(Reader& reader, std::string_view enum_name,
                                    std::span<const std::string_view> names, E& out) {
    Result<std::size_t> index = read_variant_name(reader, enum_name, names);
    if (!index) {
        return std::unexpected(index.error());
    }
    out = static_cast<E>(*index);
    return {};
}

/// Writes the name of `value` from `names` (values 0, 1, ... in order).
template <typename E>
    requires std::is_enum_v<E>
void write_unit_enum(Writer& writer, std::span<const std::string_view> names, E value) {
    writer.write_identifier(names[static_cast<std::size_t>(value)]);
}

// --- Enumerations with payloads ---

/// The enumeration and variant being read, for error texts of payload readers.
struct VariantInfo {
    std::string_view enum_name;
    std::string_view variant;
};

/// One variant of E: its name and the reader of what follows the name.
template <typename E>
struct VariantCase {
    /// The variant's name as written.
    std::string_view name;
    /// Reads the payload (the reader stands just after the name) and stores the value.
    Status (*read)(Reader&, const VariantInfo&, E&) = nullptr;
    /// Writes the value under `name` when it holds this variant and returns true; false
    /// when it holds another. Null when the variant cannot be written.
    bool (*write)(Writer&, std::string_view name, const E&) = nullptr;
};

/// An enumeration with payloads: its name and its variants in declared order.
template <typename E>
struct EnumDesc {
    /// The enumeration's name, named in unknown-variant errors.
    std::string_view name;
    /// The variants in declared order (the order of the error's list).
    std::span<const VariantCase<E>> cases;
};

/// "a variant of `E`", the expected text when no name stands.
[[nodiscard]] std::string fmt_variant_expected(std::string_view enum_name);
/// The unknown-variant error at `offset`.
[[nodiscard]] std::unexpected<Error> unknown_variant(const Reader& reader, std::size_t offset,
                                                     std::string_view found,
                                                     std::string_view enum_name,
                                                     std::span<const std::string_view> expected);

/// Reads one value of E: the variant name, then the variant's payload.
template <typename E>
[[nodiscard]] Status read_enum(Reader& reader, const EnumDesc<E>& desc, E& out) {
    reader.skip_blanks();
    const std::size_t at = reader.offset();
    Result<std::string_view> name = reader.read_identifier();
    if (!name) {
        return reader.fail_expected(fmt_variant_expected(desc.name));
    }
    for (const VariantCase<E>& c : desc.cases) {
        if (c.name == *name) {
            return c.read(reader, VariantInfo{desc.name, c.name}, out);
        }
    }
    std::vector<std::string_view> names;
    for (const VariantCase<E>& c : desc.cases) {
        names.push_back(c.name);
    }
    return unknown_variant(reader, at, *name, desc.name, names);
}

/// Writes `value` by the first case that holds it.
template <typename E>
void write_enum(Writer& writer, const EnumDesc<E>& desc, const E& value) {
    for (const VariantCase<E>& c : desc.cases) {
        if (c.write != nullptr && c.write(writer, c.name, value)) {
            return;
        }
    }
    assert(false && "the value's variant has no writer");
}

// --- Payload readers ---

/// Reads `(` value `)` (one comma allowed before `)`) into `out` with `read_value`.
template <typename T>
[[nodiscard]] Status read_payload(Reader& reader, T& out) {
    return read_parenthesised(reader, [&](Reader& r) { return read_value(r, out); });
}

/// Reads `(a, b, ...)` into `values` in order; too few fail with "invalid length {n},
/// expected tuple variant {Enum}::{Variant} with {count} elements".
template <typename... T>
[[nodiscard]] Status read_tuple_payload(Reader& reader, const VariantInfo& info, T&... values) {
    std::tuple<T&...> refs(values...);
    const auto expecting = [&] {
        return "tuple variant " + std::string(info.enum_name) + "::" + std::string(info.variant) +
               " with " + std::to_string(sizeof...(T)) + " elements";
    };
    return read_fixed(reader, sizeof...(T), expecting, [&](Reader& r, std::size_t i) {
        return detail::read_tuple_element(r, refs, i, std::index_sequence_for<T...>{});
    });
}

// --- Case factories ---

namespace detail {

template <typename S>
struct DescRecord;
template <typename V>
struct DescRecord<RecordDesc<V>> {
    using Type = V;
};

template <typename V, typename E>
[[nodiscard]] Status read_unit_case(Reader&, const VariantInfo&, E& out) {
    out = V{};
    return {};
}

template <auto Member, typename E>
[[nodiscard]] Status read_value_case(Reader& reader, const VariantInfo&, E& out) {
    ClassOf<Member> value{};
    if (Status s = read_payload(reader, value.*Member); !s) {
        return s;
    }
    out = std::move(value);
    return {};
}

template <typename E, auto First, auto... Rest>
[[nodiscard]] Status read_tuple_case(Reader& reader, const VariantInfo& info, E& out) {
    ClassOf<First> value{};
    if (Status s = read_tuple_payload(reader, info, value.*First, value.*Rest...); !s) {
        return s;
    }
    out = std::move(value);
    return {};
}

template <const auto& Desc, typename E>
[[nodiscard]] Status read_struct_case(Reader& reader, const VariantInfo&, E& out) {
    typename DescRecord<std::remove_cvref_t<decltype(Desc)>>::Type value{};
    if (Status s = read_fields(reader, Desc, value); !s) {
        return s;
    }
    out = std::move(value);
    return {};
}

/// The `V` that `value` holds, or null: E is V itself or a `std::variant` with V.
template <typename V, typename E>
[[nodiscard]] const V* held(const E& value) noexcept {
    if constexpr (std::is_same_v<V, E>) {
        return &value;
    } else {
        return std::get_if<V>(&value);
    }
}

template <typename V, typename E>
inline constexpr bool can_hold = std::is_same_v<V, E>;
template <typename V, typename... T>
inline constexpr bool can_hold<V, std::variant<T...>> = (std::is_same_v<V, T> + ...) == 1;

template <typename V, typename E>
bool write_unit_case(Writer& writer, std::string_view name, const E& value) {
    if (held<V>(value) == nullptr) {
        return false;
    }
    writer.write_identifier(name);
    return true;
}

template <auto First, auto... Rest>
inline constexpr auto first_of = First;

template <typename E, auto... Members>
bool write_tuple_case(Writer& writer, std::string_view name, const E& value) {
    using V = ClassOf<first_of<Members...>>;
    const V* v = held<V>(value);
    if (v == nullptr) {
        return false;
    }
    writer.begin_tuple(name);
    (write_value(writer, v->*Members), ...);
    writer.end_tuple();
    return true;
}

template <const auto& Desc, typename E>
bool write_struct_case(Writer& writer, std::string_view name, const E& value) {
    using V = typename DescRecord<std::remove_cvref_t<decltype(Desc)>>::Type;
    const V* v = held<V>(value);
    if (v == nullptr) {
        return false;
    }
    write_record(writer, Desc, *v, name);
    return true;
}

template <const auto& Desc>
[[nodiscard]] constexpr bool all_fields_writable() {
    for (const auto& field : Desc.fields) {
        if (!field.writable) {
            return false;
        }
    }
    return true;
}

/// A case not yet bound to its enumeration type; it becomes a `VariantCase<E>` where
/// one is initialised from it.
template <template <typename> typename Bind>
struct PendingCase {
    std::string_view name;
    template <typename E>
    constexpr operator VariantCase<E>() const {  // NOLINT: implicit by design
        return {name, Bind<E>::read, Bind<E>::write};
    }
};

template <typename V>
struct BindUnit {
    template <typename E>
    struct To {
        static constexpr auto read = &read_unit_case<V, E>;
        static constexpr bool (*write)(Writer&, std::string_view, const E&) =
            can_hold<V, E> ? &write_unit_case<V, E> : nullptr;
    };
};

}  // namespace detail

/// A variant without payload (`Stealth`), stored as `V{}`.
template <typename V>
[[nodiscard]] constexpr auto unit_case(std::string_view name) {
    return detail::PendingCase<detail::BindUnit<V>::template To>{name};
}

namespace detail {
template <typename E, auto... Members>
[[nodiscard]] constexpr bool (*tuple_writer())(Writer&, std::string_view, const E&) {
    if constexpr (can_hold<ClassOf<first_of<Members...>>, E> &&
                  (Writable<ValueOf<Members>>::value && ...)) {
        return &write_tuple_case<E, Members...>;
    } else {
        return nullptr;
    }
}
template <auto Member>
struct BindValue {
    template <typename E>
    struct To {
        static constexpr auto read = &read_value_case<Member, E>;
        static constexpr bool (*write)(Writer&, std::string_view,
                                       const E&) = tuple_writer<E, Member>();
    };
};
template <auto... Members>
struct BindTuple {
    template <typename E>
    struct To {
        static constexpr auto read = &read_tuple_case<E, Members...>;
        static constexpr bool (*write)(Writer&, std::string_view,
                                       const E&) = tuple_writer<E, Members...>();
    };
};
template <const auto& Desc, typename E>
[[nodiscard]] constexpr bool (*struct_writer())(Writer&, std::string_view, const E&) {
    using V = typename DescRecord<std::remove_cvref_t<decltype(Desc)>>::Type;
    if constexpr (can_hold<V, E> && all_fields_writable<Desc>()) {
        return &write_struct_case<Desc, E>;
    } else {
        return nullptr;
    }
}
template <const auto& Desc>
struct BindStruct {
    template <typename E>
    struct To {
        static constexpr auto read = &read_struct_case<Desc, E>;
        static constexpr bool (*write)(Writer&, std::string_view,
                                       const E&) = struct_writer<Desc, E>();
    };
};
}  // namespace detail

/// A variant carrying one value in parentheses (`Absorb(900)`), read with `read_value`
/// into `Member` of a fresh record of its class.
template <auto Member>
[[nodiscard]] constexpr auto value_case(std::string_view name) {
    return detail::PendingCase<detail::BindValue<Member>::template To>{name};
}

/// A variant carrying several values in parentheses (`CritVs(Stun, 0.5)`), read into
/// the members of a fresh record of their class, in order.
template <auto... Members>
    requires(sizeof...(Members) >= 1)
[[nodiscard]] constexpr auto tuple_case(std::string_view name) {
    return detail::PendingCase<detail::BindTuple<Members...>::template To>{name};
}

/// A variant with named fields (`MagicAbsorb(share: 0.75, most: 2600)`), read like a
/// record by `Desc`, a `RecordDesc<V>` with static storage.
template <const auto& Desc>
[[nodiscard]] constexpr auto struct_case(std::string_view name) {
    return detail::PendingCase<detail::BindStruct<Desc>::template To>{name};
}

}  // namespace vornhall::ron
