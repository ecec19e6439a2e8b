#include <cstdlib>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>

#include <pthread.h>

#include "engine/core/log.hpp"
#include "video/video.hpp"
#include "video/video_internal.hpp"

namespace vornhall::video {
namespace {

constexpr std::chrono::seconds exit_wait{5};

using Reply = std::promise<std::expected<void, VideoError>>;

// Counts the worker threads still running, so that the process's exit can wait for
// cancelled videos to delete their temporaries.
struct WorkerCount {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

WorkerCount& worker_count() {
    // NOTE: never destroyed: workers may still end while static objects are torn down.
    static WorkerCount* const count = new WorkerCount();
    return *count;
}

void wait_at_exit() { static_cast<void>(wait_for_video_workers(exit_wait)); }

void count_worker_started() {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(wait_at_exit); });
    WorkerCount& count = worker_count();
    std::lock_guard lock(count.mutex);
    ++count.running;
}

void count_worker_ended() {
    WorkerCount& count = worker_count();
    std::lock_guard lock(count.mutex);
    --count.running;
    count.ended.notify_all();
}

detail::SinkResult open_sink(const VideoSettings& settings, const std::filesystem::path& path,
                             const detail::WorkerHooks& hooks) {
    if (hooks.open_sink) {
        return hooks.open_sink(settings, path);
    }
    if (settings.format == VideoFormat::Gif) {
        return detail::open_gif_writer(settings, path, hooks);
    }
    return detail::open_mp4_writer(settings, path, hooks);
}

// Writes the queued messages until the queue ends; the worker's result.
std::expected<SavedVideo, VideoError> write_messages(detail::RecorderShared& shared,
                                                     detail::FrameSink& sink) {
    while (std::optional<detail::VideoMessage> message = shared.queue.receive()) {
        std::expected<void, VideoError> written;
        if (auto* frame = std::get_if<detail::FrameMessage>(&*message)) {
            written = sink.write_frame(frame->rgba);
            // NOTE: given back before the count drops, so that a caller that saw every frame
            // taken in finds their buffers back.
            shared.pool.give_frame(std::move(frame->rgba));
            shared.in_flight.fetch_sub(1, std::memory_order_acq_rel);
        } else {
            auto& sound = std::get<detail::SoundMessage>(*message);
            written = sink.write_sound(sound.samples);
            shared.pool.give_sound(std::move(sound.samples));
        }
        if (!written) {
            shared.queue.close_receiver();
            sink.abandon();
            return std::unexpected(std::move(written.error()));
        }
    }
    if (shared.is_cancelled.load(std::memory_order_acquire)) {
        sink.abandon();
        return std::unexpected(VideoError::stopped());
    }
    return sink.finish();
}

void run_worker(std::shared_ptr<detail::RecorderShared> shared, VideoSettings settings,
                std::filesystem::path path, detail::WorkerHooks hooks, Reply reply) {
    ::pthread_setname_np(::pthread_self(), "kyr-video");
    bool has_replied = false;
    std::expected<SavedVideo, VideoError> result = std::unexpected(VideoError::stopped());
    try {
        detail::SinkResult sink = open_sink(settings, path, hooks);
        has_replied = true;
        if (!sink) {
            reply.set_value(std::unexpected(std::move(sink.error())));
        } else {
            reply.set_value({});
            result = write_messages(*shared, **sink);
        }
    } catch (...) {
        result = std::unexpected(VideoError::encode("the video worker panicked"));
        if (!has_replied) {
            reply.set_value(std::unexpected(result.error()));
        }
    }
    shared->queue.close_receiver();
    shared->result = std::move(result);
    shared->is_finished.store(true, std::memory_order_release);
    count_worker_ended();
}

}  // namespace

// --- Queue and buffers ---

bool detail::MessageQueue::send(VideoMessage message) {
    std::unique_lock lock(mutex_);
    not_full_.wait(lock, [this] { return count_ < capacity || is_receiver_closed_; });
    if (is_receiver_closed_ || is_sender_closed_) {
        return false;
    }
    slots_[(head_ + count_) % capacity] = std::move(message);
    ++count_;
    not_empty_.notify_one();
    return true;
}

std::optional<detail::VideoMessage> detail::MessageQueue::receive() {
    std::unique_lock lock(mutex_);
    not_empty_.wait(lock, [this] { return count_ > 0 || is_sender_closed_; });
    if (count_ == 0) {
        return std::nullopt;
    }
    std::optional<VideoMessage> message = std::exchange(slots_[head_], std::nullopt);
    head_ = (head_ + 1) % capacity;
    --count_;
    not_full_.notify_one();
    return message;
}

void detail::MessageQueue::close_sender() {
    std::lock_guard lock(mutex_);
    is_sender_closed_ = true;
    not_empty_.notify_all();
}

void detail::MessageQueue::close_receiver() {
    std::lock_guard lock(mutex_);
    is_receiver_closed_ = true;
    for (std::optional<VideoMessage>& slot : slots_) {
        slot.reset();
    }
    count_ = 0;
    not_full_.notify_all();
}

void detail::BufferPool::give_frame(std::vector<std::uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    // NOTE: frames handed over by move bring buffers of their own, so the pool would grow by
    // one a frame; beyond what a full queue needs, a buffer is freed here.
    if (frames_.size() >= kept_frames) {
        return;
    }
    frames_.push_back(std::move(buffer));
}

void detail::BufferPool::give_sound(std::vector<float> buffer) {
    std::lock_guard lock(mutex_);
    sounds_.push_back(std::move(buffer));
}

std::vector<std::uint8_t> detail::BufferPool::take_frame() {
    std::lock_guard lock(mutex_);
    if (frames_.empty()) {
        return {};
    }
    std::vector<std::uint8_t> buffer = std::move(frames_.back());
    frames_.pop_back();
    return buffer;
}

std::vector<float> detail::BufferPool::take_sound() {
    std::lock_guard lock(mutex_);
    if (sounds_.empty()) {
        return {};
    }
    std::vector<float> buffer = std::move(sounds_.back());
    sounds_.pop_back();
    return buffer;
}

// --- Recorder ---

std::expected<VideoRecorder, VideoError> VideoRecorder::start(const VideoSettings& settings,
                                                              const std::filesystem::path& path) {
    return detail::RecorderAccess::start(settings, path, {});
}

std::expected<VideoRecorder, VideoError> detail::RecorderAccess::start(
    const VideoSettings& settings, const std::filesystem::path& path, WorkerHooks hooks) {
    auto shared = std::make_shared<RecorderShared>();
    Reply reply;
    std::future<std::expected<void, VideoError>> answer = reply.get_future();
    VideoRecorder recorder;
    recorder.settings_ = settings;
    recorder.shared_ = shared;
    count_worker_started();
    try {
        recorder.thread_ = std::thread(run_worker, shared, settings, path, std::move(hooks),
                                       std::move(reply));
    } catch (const std::system_error& error) {
        count_worker_ended();
        return std::unexpected(VideoError::io_error(error.code()));
    }
    std::expected<void, VideoError> set_up = answer.get();
    if (!set_up) {
        recorder.thread_.join();
        return std::unexpected(std::move(set_up.error()));
    }
    recorder.is_sending_ = true;
    return recorder;
}

VideoRecorder::VideoRecorder(VideoRecorder&& other) noexcept
    : settings_(std::move(other.settings_)),
      shared_(std::move(other.shared_)),
      thread_(std::move(other.thread_)),
      is_sending_(std::exchange(other.is_sending_, false)) {}

VideoRecorder& VideoRecorder::operator=(VideoRecorder&& other) noexcept {
    if (this != &other) {
        VideoRecorder dropped(std::move(*this));
        settings_ = std::move(other.settings_);
        shared_ = std::move(other.shared_);
        thread_ = std::move(other.thread_);
        is_sending_ = std::exchange(other.is_sending_, false);
    }
    return *this;
}

VideoRecorder::~VideoRecorder() {
    if (!thread_.joinable()) {
        return;
    }
    shared_->is_cancelled.store(true, std::memory_order_release);
    shared_->queue.close_sender();
    thread_.detach();
}

std::expected<void, VideoError> VideoRecorder::push_frame(std::span<const std::uint8_t> rgba) {
    if (std::expected<void, VideoError> refused = check_frame(rgba.size()); !refused) {
        return refused;
    }
    std::vector<std::uint8_t> buffer = shared_->pool.take_frame();
    buffer.assign(rgba.begin(), rgba.end());
    return send_frame(std::move(buffer));
}

std::expected<void, VideoError> VideoRecorder::push_frame(std::vector<std::uint8_t>&& rgba) {
    std::vector<std::uint8_t> buffer = std::move(rgba);
    if (std::expected<void, VideoError> refused = check_frame(buffer.size()); !refused) {
        return refused;
    }
    return send_frame(std::move(buffer));
}

std::expected<void, VideoError> VideoRecorder::check_frame(std::size_t bytes) const {
    const std::uint64_t expected = std::uint64_t{settings_.width} * settings_.height * 4;
    if (bytes != expected) {
        return std::unexpected(VideoError::frame_size(bytes, expected));
    }
    if (!is_sending_) {
        return std::unexpected(VideoError::stopped());
    }
    return {};
}

std::expected<void, VideoError> VideoRecorder::send_frame(std::vector<std::uint8_t> buffer) {
    shared_->in_flight.fetch_add(1, std::memory_order_acq_rel);
    if (!shared_->queue.send(detail::FrameMessage{std::move(buffer)})) {
        shared_->in_flight.fetch_sub(1, std::memory_order_acq_rel);
        return send_failed();
    }
    return {};
}

std::expected<void, VideoError> VideoRecorder::push_sound(std::span<const float> samples) {
    if (!settings_.sound || settings_.format == VideoFormat::Gif) {
        return {};
    }
    const std::uint16_t channels = settings_.sound->channels;
    if (channels == 0 || samples.size() % channels != 0) {
        return std::unexpected(VideoError::sound_channels(samples.size(), channels));
    }
    if (samples.empty()) {
        return {};
    }
    if (!is_sending_) {
        return std::unexpected(VideoError::stopped());
    }
    std::vector<float> buffer = shared_->pool.take_sound();
    buffer.assign(samples.begin(), samples.end());
    if (!shared_->queue.send(detail::SoundMessage{std::move(buffer)})) {
        return send_failed();
    }
    return {};
}

std::uint32_t VideoRecorder::frames_in_flight() const {
    return shared_ ? shared_->in_flight.load(std::memory_order_acquire) : 0;
}

std::vector<std::uint8_t> VideoRecorder::take_frame_buffer() {
    return shared_ ? shared_->pool.take_frame() : std::vector<std::uint8_t>{};
}

std::expected<void, VideoError> VideoRecorder::send_failed() {
    is_sending_ = false;
    shared_->queue.close_sender();
    if (!thread_.joinable()) {
        return std::unexpected(VideoError::stopped());
    }
    thread_.join();
    if (shared_->result && !shared_->result->has_value()) {
        return std::unexpected(shared_->result->error());
    }
    return std::unexpected(VideoError::stopped());
}

VideoWorker VideoRecorder::close() && {
    VideoWorker worker;
    if (shared_) {
        shared_->queue.close_sender();
    }
    is_sending_ = false;
    worker.shared_ = std::move(shared_);
    worker.thread_ = std::move(thread_);
    return worker;
}

// --- Worker handle ---

VideoWorker& VideoWorker::operator=(VideoWorker&& other) noexcept {
    if (this != &other) {
        VideoWorker dropped(std::move(*this));
        shared_ = std::move(other.shared_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

VideoWorker::~VideoWorker() {
    // NOTE: an unjoined worker still finishes its file; nobody waits for the result.
    if (thread_.joinable()) {
        thread_.detach();
    }
}

bool VideoWorker::is_finished() const {
    return !thread_.joinable() || shared_->is_finished.load(std::memory_order_acquire);
}

std::expected<SavedVideo, VideoError> VideoWorker::join() && {
    if (!thread_.joinable()) {
        return std::unexpected(VideoError::stopped());
    }
    thread_.join();
    if (!shared_->result) {
        return std::unexpected(VideoError::stopped());
    }
    return std::move(*shared_->result);
}

bool wait_for_video_workers(std::chrono::milliseconds timeout) {
    WorkerCount& count = worker_count();
    std::unique_lock lock(count.mutex);
    return count.ended.wait_for(lock, timeout, [&count] { return count.running == 0; });
}

}  // namespace vornhall::video
