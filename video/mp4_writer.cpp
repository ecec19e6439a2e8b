// The MP4 writer: H.264 through libx264 and AAC through FFmpeg's own encoder, multiplexed by
// libavformat into the output file's temporary through our own I/O callbacks (so that write
// failures keep the operating system's error). RGBA frames become 8-bit 4:2:0 BT.709
// limited-range pictures in bands on a few threads; an odd last column and row are dropped by
// reading the source rows at the pushed width. Timestamps are frame indices in a 1/fps time base.
// Worker thread only.

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "video/colour.hpp"
#include "video/output_file.hpp"
#include "video/video_internal.hpp"

namespace vornhall::video::detail {
namespace {

constexpr int io_buffer_bytes = 64 * 1024;
// NOTE: two helpers besides the worker bring a 1080p picture's conversion to about a
// millisecond; the encoder has threads of its own.
constexpr int colour_helpers = 2;
constexpr std::uint64_t four_gibibytes = std::uint64_t{1} << 32;

struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FormatFree {
    void operator()(AVFormatContext* format) const {
        // NOTE: the I/O context is ours (custom I/O), so it is freed here, not by libavformat.
        if (AVIOContext* io = std::exchange(format->pb, nullptr)) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        avformat_free_context(format);
    }
};

using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FormatPtr = std::unique_ptr<AVFormatContext, FormatFree>;

std::string av_error_text(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(error, text.data(), text.size());
    return text.data();
}

// Routes FFmpeg's messages into our log: errors as warnings, warnings as debug lines (an
// abandoned encoder warns about what it drops); its chatter stays out.
void log_from_ffmpeg(void* object, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_WARNING) {
        return;
    }
    std::array<char, 1024> line{};
    int print_prefix = 1;
    av_log_format_line2(object, level, format, arguments, line.data(), line.size(),
                        &print_prefix);
    std::string_view text(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return;
    }
    if (level <= AV_LOG_ERROR) {
        log::warn("video", "ffmpeg: {}", text);
    } else {
        log::debug("video", "ffmpeg: {}", text);
    }
}

int write_packet(void* opaque, std::uint8_t* bytes, int count) {
    auto* file = static_cast<OutputFile*>(opaque);
    if (auto written = file->write({bytes, static_cast<std::size_t>(count)}); !written) {
        return AVERROR(written.error().io.value());
    }
    return count;
}

std::int64_t seek_packet(void* opaque, std::int64_t offset, int whence) {
    auto* file = static_cast<OutputFile*>(opaque);
    if ((whence & AVSEEK_SIZE) != 0) {
        auto size = file->size();
        return size ? *size : AVERROR(size.error());
    }
    auto position = file->seek(offset, whence & ~AVSEEK_FORCE);
    return position ? *position : AVERROR(position.error());
}

struct SoundStream {
    CodecPtr codec;
    AVStream* stream = nullptr;
    FramePtr frame;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    // Sound frames already placed in `frame`.
    int filled = 0;
    // Sound frames handed to the encoder (`filled` not counted), the next frame's time stamp.
    std::int64_t sent = 0;
};

class Mp4Writer final : public FrameSink {
public:
    explicit Mp4Writer(OutputFile file) : file_(std::move(file)) {}

    std::expected<void, VideoError> open(const VideoSettings& settings, bool with_sound,
                                         const WorkerHooks& hooks);

    std::expected<void, VideoError> write_frame(std::span<const std::uint8_t> rgba) override;
    std::expected<void, VideoError> write_sound(std::span<const float> samples) override;
    std::expected<SavedVideo, VideoError> finish() override;
    void abandon() override;

private:
    // The error of a failed FFmpeg step: the file's own write error when it had one.
    VideoError failure(std::string_view step, int error) const;
    VideoError failure(std::string_view step, std::string_view text) const;

    std::expected<void, VideoError> open_video(const VideoSettings& settings,
                                               const WorkerHooks& hooks);
    std::expected<void, VideoError> open_sound(const SoundSettings& sound, bool has_target,
                                               const WorkerHooks& hooks);
    std::expected<void, VideoError> send(AVCodecContext& codec, AVStream& stream,
                                         const AVFrame* frame, std::string_view name);
    std::expected<void, VideoError> add_sound(std::span<const float> samples,
                                              std::uint64_t silence);
    std::expected<void, VideoError> finalize_mp4();

    OutputFile file_;
    FormatPtr format_;
    CodecPtr video_;
    AVStream* video_stream_ = nullptr;
    std::unique_ptr<Yuv420Converter> converter_;
    FramePtr picture_;
    PacketPtr packet_;
    std::optional<SoundStream> sound_;
    std::uint64_t frames_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t source_width_ = 0;
    std::uint32_t fps_ = 1;
};

std::expected<void, VideoError> Mp4Writer::open(const VideoSettings& settings, bool with_sound,
                                                const WorkerHooks& hooks) {
    AVFormatContext* format = nullptr;
    if (int error = avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr);
        error < 0 || format == nullptr) {
        return std::unexpected(failure("avformat_alloc_output_context2", error));
    }
    format_.reset(format);
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(io_buffer_bytes));
    if (buffer == nullptr) {
        return std::unexpected(failure("av_malloc (I/O buffer)", AVERROR(ENOMEM)));
    }
    format_->pb = avio_alloc_context(buffer, io_buffer_bytes, 1, &file_, nullptr, write_packet,
                                     seek_packet);
    if (format_->pb == nullptr) {
        av_free(buffer);
        return std::unexpected(failure("avio_alloc_context", AVERROR(ENOMEM)));
    }
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;

    if (auto video = open_video(settings, hooks); !video) {
        return video;
    }
    if (with_sound && settings.sound) {
        if (auto sound = open_sound(*settings.sound, settings.target_bytes.has_value(), hooks);
            !sound) {
            return sound;
        }
    }
    packet_.reset(av_packet_alloc());
    if (!packet_) {
        return std::unexpected(failure("av_packet_alloc", AVERROR(ENOMEM)));
    }
    if (int error = avformat_write_header(format_.get(), nullptr); error < 0) {
        return std::unexpected(failure("avformat_write_header", error));
    }
    return {};
}

std::expected<void, VideoError> Mp4Writer::open_video(const VideoSettings& settings,
                                                      const WorkerHooks& hooks) {
    width_ = even(settings.width);
    height_ = even(settings.height);
    source_width_ = settings.width;
    fps_ = std::max<std::uint32_t>(settings.fps, 1);
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr) {
        return std::unexpected(failure("avcodec_find_encoder_by_name (libx264)", "not found"));
    }
    video_.reset(avcodec_alloc_context3(encoder));
    if (!video_) {
        return std::unexpected(failure("avcodec_alloc_context3 (H.264)", AVERROR(ENOMEM)));
    }
    const std::int64_t bitrate = video_bitrate(settings);
    AVCodecContext& codec = *video_;
    codec.width = static_cast<int>(width_);
    codec.height = static_cast<int>(height_);
    codec.pix_fmt = AV_PIX_FMT_YUV420P;
    codec.time_base = AVRational{1, static_cast<int>(fps_)};
    codec.framerate = AVRational{static_cast<int>(fps_), 1};
    codec.sample_aspect_ratio = AVRational{1, 1};
    codec.bit_rate = bitrate;
    codec.rc_max_rate = bitrate;
    // NOTE: about two seconds of the rate, so that a byte target is met without starving
    // the short busy stretches of a fight.
    codec.rc_buffer_size = static_cast<int>(std::min<std::int64_t>(2 * bitrate, INT32_MAX));
    codec.gop_size = static_cast<int>(2 * fps_);
    codec.profile = FF_PROFILE_H264_HIGH;
    codec.color_range = AVCOL_RANGE_MPEG;
    codec.colorspace = AVCOL_SPC_BT709;
    codec.color_primaries = AVCOL_PRI_BT709;
    codec.color_trc = AVCOL_TRC_BT709;
    codec.thread_count = hooks.x264_threads.value_or(chosen_x264_threads);
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    const std::string preset = hooks.x264_preset.value_or(std::string(chosen_x264_preset));
    av_dict_set(&options, "preset", preset.c_str(), 0);
    av_dict_set(&options, "profile", "high", 0);
    const int opened = avcodec_open2(&codec, encoder, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return std::unexpected(failure("avcodec_open2 (H.264)", opened));
    }
    video_stream_ = avformat_new_stream(format_.get(), nullptr);
    if (video_stream_ == nullptr) {
        return std::unexpected(failure("avformat_new_stream (H.264)", AVERROR(ENOMEM)));
    }
    if (int error = avcodec_parameters_from_context(video_stream_->codecpar, &codec); error < 0) {
        return std::unexpected(failure("avcodec_parameters_from_context (H.264)", error));
    }
    video_stream_->time_base = codec.time_base;
    video_stream_->avg_frame_rate = codec.framerate;
    video_stream_->sample_aspect_ratio = codec.sample_aspect_ratio;

    converter_ = std::make_unique<Yuv420Converter>(colour_helpers);
    picture_.reset(av_frame_alloc());
    if (!picture_) {
        return std::unexpected(failure("av_frame_alloc (picture)", AVERROR(ENOMEM)));
    }
    picture_->width = codec.width;
    picture_->height = codec.height;
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->color_range = codec.color_range;
    picture_->colorspace = codec.colorspace;
    picture_->color_primaries = codec.color_primaries;
    picture_->color_trc = codec.color_trc;
    picture_->sample_aspect_ratio = codec.sample_aspect_ratio;
    if (int error = av_frame_get_buffer(picture_.get(), 0); error < 0) {
        return std::unexpected(failure("av_frame_get_buffer (picture)", error));
    }
    return {};
}

std::expected<void, VideoError> Mp4Writer::open_sound(const SoundSettings& sound, bool has_target,
                                                      const WorkerHooks& hooks) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (encoder == nullptr) {
        return std::unexpected(failure("avcodec_find_encoder (AAC)", "not found"));
    }
    SoundStream stream;
    stream.channels = sound.channels;
    stream.sample_rate = sound.sample_rate;
    stream.codec.reset(avcodec_alloc_context3(encoder));
    if (!stream.codec) {
        return std::unexpected(failure("avcodec_alloc_context3 (AAC)", AVERROR(ENOMEM)));
    }
    AVCodecContext& codec = *stream.codec;
    codec.sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec.sample_rate = static_cast<int>(sound.sample_rate);
    av_channel_layout_default(&codec.ch_layout, sound.channels);
    codec.bit_rate = has_target ? sound_bitrate_with_target : sound_bitrate_without_target;
    codec.time_base = AVRational{1, static_cast<int>(sound.sample_rate)};
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (hooks.fail_sound_setup) {
        return std::unexpected(failure("avcodec_open2 (AAC)", "failure injected by a test"));
    }
    if (int error = avcodec_open2(&codec, encoder, nullptr); error < 0) {
        return std::unexpected(failure("avcodec_open2 (AAC)", error));
    }
    stream.stream = avformat_new_stream(format_.get(), nullptr);
    if (stream.stream == nullptr) {
        return std::unexpected(failure("avformat_new_stream (AAC)", AVERROR(ENOMEM)));
    }
    if (int error = avcodec_parameters_from_context(stream.stream->codecpar, &codec); error < 0) {
        return std::unexpected(failure("avcodec_parameters_from_context (AAC)", error));
    }
    stream.stream->time_base = codec.time_base;
    stream.frame.reset(av_frame_alloc());
    if (!stream.frame) {
        return std::unexpected(failure("av_frame_alloc (sound)", AVERROR(ENOMEM)));
    }
    stream.frame->format = codec.sample_fmt;
    stream.frame->sample_rate = codec.sample_rate;
    stream.frame->nb_samples = codec.frame_size;
    if (int error = av_channel_layout_copy(&stream.frame->ch_layout, &codec.ch_layout);
        error < 0) {
        return std::unexpected(failure("av_channel_layout_copy", error));
    }
    if (int error = av_frame_get_buffer(stream.frame.get(), 0); error < 0) {
        return std::unexpected(failure("av_frame_get_buffer (sound)", error));
    }
    sound_ = std::move(stream);
    return {};
}

VideoError Mp4Writer::failure(std::string_view step, int error) const {
    if (file_.first_error() != 0) {
        return VideoError::io_errno(file_.first_error());
    }
    return failure(step, av_error_text(error));
}

VideoError Mp4Writer::failure(std::string_view step, std::string_view text) const {
    if (file_.first_error() != 0) {
        return VideoError::io_errno(file_.first_error());
    }
    return VideoError::encode(fmt::format("{}: {}", step, text));
}

std::expected<void, VideoError> Mp4Writer::send(AVCodecContext& codec, AVStream& stream,
                                                const AVFrame* frame, std::string_view name) {
    if (int error = avcodec_send_frame(&codec, frame); error < 0) {
        return std::unexpected(failure(fmt::format("avcodec_send_frame ({})", name), error));
    }
    while (true) {
        const int received = avcodec_receive_packet(&codec, packet_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return {};
        }
        if (received < 0) {
            return std::unexpected(
                failure(fmt::format("avcodec_receive_packet ({})", name), received));
        }
        av_packet_rescale_ts(packet_.get(), codec.time_base, stream.time_base);
        packet_->stream_index = stream.index;
        if (int error = av_interleaved_write_frame(format_.get(), packet_.get()); error < 0) {
            av_packet_unref(packet_.get());
            return std::unexpected(failure("av_interleaved_write_frame", error));
        }
    }
}

std::expected<void, VideoError> Mp4Writer::write_frame(std::span<const std::uint8_t> rgba) {
    if (std::uint64_t{4} * width_ * height_ >= four_gibibytes) {
        return std::unexpected(VideoError::bad_settings("frame too large"));
    }
    if (int error = av_frame_make_writable(picture_.get()); error < 0) {
        return std::unexpected(failure("av_frame_make_writable (picture)", error));
    }
    const Yuv420Planes planes{.y = picture_->data[0],
                              .cb = picture_->data[1],
                              .cr = picture_->data[2],
                              .y_stride = picture_->linesize[0],
                              .cb_stride = picture_->linesize[1],
                              .cr_stride = picture_->linesize[2]};
    converter_->convert(rgba.data(), std::ptrdiff_t{4} * source_width_, width_, height_, planes);
    picture_->pts = static_cast<std::int64_t>(frames_);
    if (auto sent = send(*video_, *video_stream_, picture_.get(), "H.264"); !sent) {
        return sent;
    }
    ++frames_;
    return {};
}

std::expected<void, VideoError> Mp4Writer::write_sound(std::span<const float> samples) {
    if (!sound_) {
        return {};
    }
    if (std::uint64_t{2} * samples.size() >= four_gibibytes) {
        return std::unexpected(VideoError::bad_settings("too much sound at once"));
    }
    return add_sound(samples, 0);
}

// Adds interleaved samples, then `silence` sound frames of zeros, sending every full
// encoder frame.
std::expected<void, VideoError> Mp4Writer::add_sound(std::span<const float> samples,
                                                     std::uint64_t silence) {
    SoundStream& sound = *sound_;
    AVFrame& frame = *sound.frame;
    const std::size_t channels = sound.channels;
    std::size_t next = 0;
    const std::size_t total = samples.size() / channels;
    while (next < total || silence > 0) {
        if (int error = av_frame_make_writable(&frame); error < 0) {
            return std::unexpected(failure("av_frame_make_writable (sound)", error));
        }
        const int room = frame.nb_samples - sound.filled;
        if (next < total) {
            const std::size_t count = std::min<std::size_t>(room, total - next);
            for (std::size_t c = 0; c < channels; ++c) {
                auto* plane = reinterpret_cast<float*>(frame.extended_data[c]) + sound.filled;
                const float* source = samples.data() + next * channels + c;
                for (std::size_t i = 0; i < count; ++i) {
                    // NOTE: the sound is quantised to 16 bits first, as a PCM file would hold it.
                    plane[i] = static_cast<float>(pcm16(source[i * channels])) / 32768.0f;
                }
            }
            sound.filled += static_cast<int>(count);
            next += count;
        } else {
            const std::size_t count =
                static_cast<std::size_t>(std::min<std::uint64_t>(room, silence));
            for (std::size_t c = 0; c < channels; ++c) {
                auto* plane = reinterpret_cast<float*>(frame.extended_data[c]) + sound.filled;
                std::fill_n(plane, count, 0.0f);
            }
            sound.filled += static_cast<int>(count);
            silence -= count;
        }
        if (sound.filled == frame.nb_samples) {
            frame.pts = sound.sent;
            if (auto sent = send(*sound.codec, *sound.stream, &frame, "AAC"); !sent) {
                return sent;
            }
            sound.sent += sound.filled;
            sound.filled = 0;
        }
    }
    return {};
}

std::expected<void, VideoError> Mp4Writer::finalize_mp4() {
    if (sound_) {
        SoundStream& sound = *sound_;
        const std::uint64_t have = static_cast<std::uint64_t>(sound.sent + sound.filled);
        const std::uint64_t wanted = sound_frames_for(frames_, fps_, sound.sample_rate);
        if (have < wanted) {
            if (auto padded = add_sound({}, wanted - have); !padded) {
                return padded;
            }
        }
        if (sound.filled > 0) {
            if (int error = av_frame_make_writable(sound.frame.get()); error < 0) {
                return std::unexpected(failure("av_frame_make_writable (sound)", error));
            }
            sound.frame->nb_samples = sound.filled;
            sound.frame->pts = sound.sent;
            if (auto sent = send(*sound.codec, *sound.stream, sound.frame.get(), "AAC"); !sent) {
                return sent;
            }
            sound.sent += sound.filled;
            sound.filled = 0;
        }
        if (auto flushed = send(*sound.codec, *sound.stream, nullptr, "AAC"); !flushed) {
            return flushed;
        }
    }
    if (auto flushed = send(*video_, *video_stream_, nullptr, "H.264"); !flushed) {
        return flushed;
    }
    if (int error = av_write_trailer(format_.get()); error < 0) {
        return std::unexpected(failure("av_write_trailer", error));
    }
    avio_flush(format_->pb);
    if (format_->pb->error < 0) {
        return std::unexpected(failure("avio_flush", format_->pb->error));
    }
    return {};
}

std::expected<SavedVideo, VideoError> Mp4Writer::finish() {
    std::expected<void, VideoError> finalized = finalize_mp4();
    if (!finalized) {
        abandon();
        return std::unexpected(std::move(finalized.error()));
    }
    std::expected<SavedVideo, VideoError> saved = file_.publish();
    if (!saved) {
        abandon();
    }
    return saved;
}

void Mp4Writer::abandon() {
    sound_.reset();
    video_.reset();
    format_.reset();
    file_.discard();
}

std::expected<std::unique_ptr<FrameSink>, VideoError> open_once(const VideoSettings& settings,
                                                                const std::filesystem::path& path,
                                                                bool with_sound,
                                                                const WorkerHooks& hooks) {
    std::expected<OutputFile, VideoError> file = OutputFile::create(path, hooks.fail_writes_after);
    if (!file) {
        return std::unexpected(std::move(file.error()));
    }
    auto writer = std::make_unique<Mp4Writer>(std::move(*file));
    if (auto opened = writer->open(settings, with_sound, hooks); !opened) {
        return std::unexpected(std::move(opened.error()));
    }
    return writer;
}

}  // namespace

SinkResult open_mp4_writer(const VideoSettings& settings, const std::filesystem::path& path,
                           const WorkerHooks& hooks) {
    static std::once_flag logging;
    std::call_once(logging, [] { av_log_set_callback(log_from_ffmpeg); });
    const bool with_sound = settings.sound.has_value();
    SinkResult writer = open_once(settings, path, with_sound, hooks);
    if (writer || !with_sound || writer.error().kind == VideoErrorKind::Io) {
        return writer;
    }
    // NOTE: the failed attempt's temporary is already gone with its writer.
    log::warn("video", "the video will have no sound: {}", writer.error().message());
    return open_once(settings, path, false, hooks);
}

}  // namespace vornhall::video::detail
