#pragma once
// A test asset source: files held in memory, a gate that holds reads of chosen paths until
// the test opens it (bounded, so a test never hangs), and a record of the reading threads.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/asset/source.hpp"

namespace vornhall::asset::testing {

class MemorySource final : public AssetReader {
public:
    void put(const std::string& path, std::vector<std::uint8_t> bytes) {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(bytes);
    }
    void put_text(const std::string& path, std::string_view text) {
        put(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    /// Reads of `path` wait until `open_gate` (at most five seconds).
    void hold(const std::string& path) {
        std::lock_guard lock(mutex_);
        held_.insert(path);
    }
    void open_gate() {
        {
            std::lock_guard lock(mutex_);
            is_open_ = true;
        }
        opened_.notify_all();
    }
    /// True when a held read gave up waiting (the test never opened the gate in time).
    [[nodiscard]] bool timed_out() {
        std::lock_guard lock(mutex_);
        return timed_out_;
    }
    [[nodiscard]] int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    [[nodiscard]] std::vector<std::thread::id> reading_threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    [[nodiscard]] int reads(const std::string& path) {
        std::lock_guard lock(mutex_);
        return reads_[path];
    }

    std::expected<std::unique_ptr<Reader>, ReaderError> read(std::string_view path) override {
        std::unique_lock lock(mutex_);
        const std::string key(path);
        threads_.push_back(std::this_thread::get_id());
        ++reads_[key];
        if (held_.contains(key)) {
            ++waiting_;
            if (!opened_.wait_for(lock, std::chrono::seconds(5), [&] { return is_open_; })) {
                timed_out_ = true;
            }
            --waiting_;
        }
        auto at = files_.find(key);
        if (at == files_.end()) {
            return std::unexpected(ReaderError::not_found(path));
        }
        return std::make_unique<MemoryReader>(at->second);
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    std::map<std::string, std::vector<std::uint8_t>> files_;
    std::map<std::string, int> reads_;
    std::set<std::string> held_;
    std::vector<std::thread::id> threads_;
    bool is_open_ = false;
    bool timed_out_ = false;
    int waiting_ = 0;
};

/// An app with `AssetPlugin` reading from `source` as its default source.
inline void add_assets_on(ecs::App& app, std::shared_ptr<MemorySource> source) {
    AssetSources sources;
    sources.set_default(std::move(source));
    app.insert_resource(std::move(sources)).add_plugins(AssetPlugin{.io_threads = 2});
}

/// Steps frames until `done` holds or 500 frames passed (1 ms apart); true when it held.
template <class F>
bool update_until(ecs::App& app, F done) {
    for (int frame = 0; frame < 500; ++frame) {
        app.update();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace vornhall::asset::testing
