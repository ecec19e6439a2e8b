#pragma once
// A queue of deferred world operations. Commands are applied in the order they were
// queued; a command may queue more commands, which run in the same pass.

#include <memory>
#include <utility>
#include <vector>

namespace vornhall::ecs {

class World;

/// One deferred world operation (any callable taking `World&`).
class Command {
public:
    template <class F>
    Command(F f) : impl_(std::make_unique<Impl<F>>(std::move(f))) {}  // NOLINT: implicit
    void operator()(World& world) { impl_->call(world); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual void call(World& world) = 0;
    };
    template <class F>
    struct Impl final : Base {
        explicit Impl(F f) : f(std::move(f)) {}
        void call(World& world) override { f(world); }
        F f;
    };
    std::unique_ptr<Base> impl_;
};

/// Deferred world operations, applied in order by `apply`.
class CommandQueue {
public:
    void push(Command command) { commands_.push_back(std::move(command)); }
    [[nodiscard]] bool empty() const noexcept { return commands_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return commands_.size(); }

    /// Runs every queued command, including those queued meanwhile; the storage is kept
    /// for the next frame. Safe to re-enter (an observer whose commands trigger it again).
    void apply(World& world) {
        while (!commands_.empty()) {
            std::vector<Command> batch;
            batch.swap(commands_);
            for (Command& command : batch) {
                command(world);
            }
            batch.clear();
            if (commands_.empty()) {
                commands_.swap(batch);
                return;
            }
        }
    }

private:
    std::vector<Command> commands_;
};

}  // namespace vornhall::ecs
