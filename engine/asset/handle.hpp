#pragma once
// Asset ids and handles.
//
// An asset of type `T` is named by an `AssetId<T>`: a number handed out by its store (or a
// fixed number chosen by the program, for well-known assets such as a default font). A
// `Handle<T>` is either strong (it keeps the asset alive: when the last strong handle of an
// asset goes, the asset is removed from its store in the next frame) or weak (only the id).
// Handles compare, order and hash by asset id alone, so a strong and a weak handle of one
// asset are equal. `UntypedHandle` is the same with the type kept at run time; it can be
// sorted and de-duplicated and keeps its asset alive like a strong typed handle.
//
// Handles may be created, copied and dropped on any thread.

#include <cassert>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ecs/type_info.hpp"

namespace vornhall::asset {

// --- Ids ---

/// The id of an asset of type `T`.
template <class T>
struct AssetId {
    /// Ids at or above this are fixed by the program (`AssetId::fixed`), never handed out.
    static constexpr std::uint64_t first_fixed = std::uint64_t{1} << 63;

    std::uint64_t value = 0;

    /// A program-chosen id (`n` below 2^63), for assets every module knows by id.
    [[nodiscard]] static constexpr AssetId fixed(std::uint64_t n) noexcept {
        return AssetId{first_fixed | n};
    }
    /// True for the zero id, which names no asset.
    [[nodiscard]] constexpr bool is_null() const noexcept { return value == 0; }
    friend constexpr auto operator<=>(const AssetId&, const AssetId&) = default;
};

/// An asset id with its asset type known only at run time.
struct UntypedAssetId {
    ecs::TypeId type = 0;
    std::uint64_t value = 0;

    template <class T>
    [[nodiscard]] static UntypedAssetId of(AssetId<T> id) noexcept {
        return {ecs::type_id<T>(), id.value};
    }
    /// The typed id; the type must match (asserted).
    template <class T>
    [[nodiscard]] AssetId<T> typed() const noexcept {
        assert(type == ecs::type_id<T>() && "asset id of another type");
        return AssetId<T>{value};
    }
    [[nodiscard]] constexpr bool is_null() const noexcept { return value == 0; }
    friend constexpr auto operator<=>(const UntypedAssetId&, const UntypedAssetId&) = default;
};

namespace detail {

/// Hands out the ids of one asset type and collects the ids whose last strong handle went.
class HandleProvider {
public:
    explicit HandleProvider(ecs::TypeId type) : type_(type) {}

    [[nodiscard]] ecs::TypeId type() const noexcept { return type_; }
    /// A fresh id, never handed out before.
    [[nodiscard]] std::uint64_t next_id() noexcept {
        std::lock_guard lock(mutex_);
        return next_++;
    }
    /// Records that the last strong handle of `id` was dropped.
    void dropped(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        dropped_.push_back(id);
    }
    /// Takes the ids dropped since the last call (in the order they were dropped).
    void take_dropped(std::vector<std::uint64_t>& out) {
        std::lock_guard lock(mutex_);
        out.swap(dropped_);
        dropped_.clear();
    }

private:
    ecs::TypeId type_;
    std::mutex mutex_;
    std::uint64_t next_ = 1;
    std::vector<std::uint64_t> dropped_;
};

/// The shared part of all strong handles of one asset; its end is the asset's last use.
struct StrongHandle {
    UntypedAssetId id;
    std::shared_ptr<HandleProvider> provider;
    /// The path the asset was requested by, if any ("source://path" form).
    std::optional<std::string> path;

    StrongHandle(UntypedAssetId asset, std::shared_ptr<HandleProvider> owner,
                 std::optional<std::string> from)
        : id(asset), provider(std::move(owner)), path(std::move(from)) {}
    StrongHandle(const StrongHandle&) = delete;
    StrongHandle& operator=(const StrongHandle&) = delete;
    ~StrongHandle() {
        if (provider) {
            provider->dropped(id.value);
        }
    }
};

}  // namespace detail

// --- Handles ---

template <class T>
class Handle;

/// A handle of an untyped asset: strong (keeps the asset alive) or weak.
class UntypedHandle {
public:
    UntypedHandle() = default;
    /// A weak handle of `id`.
    explicit UntypedHandle(UntypedAssetId id) : id_(id) {}
    /// A strong handle sharing `strong`.
    explicit UntypedHandle(std::shared_ptr<detail::StrongHandle> strong)
        : id_(strong->id), strong_(std::move(strong)) {}

    [[nodiscard]] UntypedAssetId id() const noexcept { return id_; }
    [[nodiscard]] ecs::TypeId type() const noexcept { return id_.type; }
    [[nodiscard]] bool is_strong() const noexcept { return strong_ != nullptr; }
    /// The path it was loaded from, for strong handles of loaded assets.
    [[nodiscard]] std::optional<std::string> path() const {
        return strong_ ? strong_->path : std::nullopt;
    }
    /// A weak copy.
    [[nodiscard]] UntypedHandle weak() const { return UntypedHandle(id_); }
    /// The typed handle (strong if this one is); the type must match (asserted).
    template <class T>
    [[nodiscard]] Handle<T> typed() const;
    /// The shared strong part (null for weak handles).
    [[nodiscard]] const std::shared_ptr<detail::StrongHandle>& strong() const noexcept {
        return strong_;
    }

    friend bool operator==(const UntypedHandle& a, const UntypedHandle& b) noexcept {
        return a.id_ == b.id_;
    }
    friend auto operator<=>(const UntypedHandle& a, const UntypedHandle& b) noexcept {
        return a.id_ <=> b.id_;
    }

private:
    UntypedAssetId id_;
    std::shared_ptr<detail::StrongHandle> strong_;
};

/// A handle of an asset of type `T`: strong (keeps it alive) or weak. The default handle
/// is weak and names no asset.
template <class T>
class Handle {
public:
    Handle() = default;
    /// A weak handle of `id`.
    explicit Handle(AssetId<T> id) : id_(id) {}
    /// A strong handle sharing `strong` (its type must be `T`, asserted).
    explicit Handle(std::shared_ptr<detail::StrongHandle> strong)
        : id_{strong->id.value}, strong_(std::move(strong)) {
        assert(strong_->id.type == ecs::type_id<T>() && "strong handle of another type");
    }
    /// A weak handle of `id`.
    [[nodiscard]] static Handle weak(AssetId<T> id) { return Handle(id); }

    [[nodiscard]] AssetId<T> id() const noexcept { return id_; }
    [[nodiscard]] bool is_strong() const noexcept { return strong_ != nullptr; }
    /// A weak copy.
    [[nodiscard]] Handle weak() const { return Handle(id_); }
    /// The same handle without its type.
    [[nodiscard]] UntypedHandle untyped() const {
        return strong_ ? UntypedHandle(strong_) : UntypedHandle(UntypedAssetId::of(id_));
    }
    /// The path it was loaded from, for strong handles of loaded assets.
    [[nodiscard]] std::optional<std::string> path() const {
        return strong_ ? strong_->path : std::nullopt;
    }

    friend bool operator==(const Handle& a, const Handle& b) noexcept { return a.id_ == b.id_; }
    friend auto operator<=>(const Handle& a, const Handle& b) noexcept { return a.id_ <=> b.id_; }

private:
    AssetId<T> id_;
    std::shared_ptr<detail::StrongHandle> strong_;
};

template <class T>
Handle<T> UntypedHandle::typed() const {
    assert(id_.type == ecs::type_id<T>() && "asset handle of another type");
    return strong_ ? Handle<T>(strong_) : Handle<T>(AssetId<T>{id_.value});
}

}  // namespace vornhall::asset

template <class T>
struct std::hash<vornhall::asset::AssetId<T>> {
    std::size_t operator()(vornhall::asset::AssetId<T> id) const noexcept {
        return std::hash<std::uint64_t>{}(id.value);
    }
};
template <>
struct std::hash<vornhall::asset::UntypedAssetId> {
    std::size_t operator()(vornhall::asset::UntypedAssetId id) const noexcept {
        return std::hash<std::uint64_t>{}(id.value * 0x9E3779B97F4A7C15ull ^ id.type);
    }
};
template <class T>
struct std::hash<vornhall::asset::Handle<T>> {
    std::size_t operator()(const vornhall::asset::Handle<T>& h) const noexcept {
        return std::hash<vornhall::asset::AssetId<T>>{}(h.id());
    }
};
template <>
struct std::hash<vornhall::asset::UntypedHandle> {
    std::size_t operator()(const vornhall::asset::UntypedHandle& h) const noexcept {
        return std::hash<vornhall::asset::UntypedAssetId>{}(h.id());
    }
};
