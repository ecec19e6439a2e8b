// The GIF writer: an animated GIF that loops forever, at the pushed frame size, without
// sound. Each frame gets its own palette of at most 256 colours from NeuQuant (sampling
// factor 10) and a delay in hundredths of a second that follows the rounded frame times;
// frames that would start before the time already written are skipped. giflib writes the
// stream through an 8 KiB buffer into the output file's temporary. Worker thread only.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gif_lib.h>

#include "video/neuquant.hpp"
#include "video/output_file.hpp"
#include "video/video_internal.hpp"

namespace vornhall::video::detail {
namespace {

// The format stores each side in 16 bits, as do width_ and height_.
constexpr std::uint32_t max_side = 65535;
constexpr std::size_t write_buffer_bytes = 8192;
constexpr int sampling_factor = 10;
// A power of two that matches the 12 bits left by the hash in quantise.
constexpr std::size_t cache_slots = 4096;

// Remembers recent pixel colours' palette indices within one frame.
struct ColorCache {
    // Colour in the low 24 bits, bit 24 set when the slot holds one.
    std::array<std::uint32_t, cache_slots> keys{};
    // An entry means something only while the key in the same slot matches.
    std::array<std::uint8_t, cache_slots> indices{};
};

// Life cycle: open once, then write_frame for each picture, then finish or abandon. giflib's
// output comes back through write_bytes into buffer_, and from there into file_.
class GifWriter final : public FrameSink {
public:
    explicit GifWriter(OutputFile file) : file_(std::move(file)) {}
    // giflib keeps a pointer to this object for its callback, so the object must stay at one
    // address.
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;
    // The destructor body runs before the members are destroyed, so the bytes giflib writes while
    // closing still find buffer_ and file_.
    ~GifWriter() override { close_encoder(); }

    std::expected<void, VideoError> open(const VideoSettings& settings);

    std::expected<void, VideoError> write_frame(std::span<const std::uint8_t> rgba) override;
    // Sound is dropped but reported as a success, so a caller that sends it does not fail.
    std::expected<void, VideoError> write_sound(std::span<const float>) override { return {}; }
    std::expected<SavedVideo, VideoError> finish() override;
    void abandon() override;

private:
    static int write_bytes(GifFileType* gif, const GifByteType* bytes, int count);
    [[nodiscard]] bool flush_buffer();
    // The error for a giflib failure code: the file's own error for a failed write.
    [[nodiscard]] VideoError failure(int code) const;
    void quantise(std::span<const std::uint8_t> rgba);
    void close_encoder();

    OutputFile file_;
    std::vector<std::uint8_t> buffer_;
    // The errno of a failed write. It is not cleared again, so later failures are reported as this
    // I/O error too.
    int write_error_ = 0;
    // Null before open and after finish or abandon, which keeps the handle from being closed
    // twice.
    GifFileType* gif_ = nullptr;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    GifClock clock_;
    // The frame's pixels as packed RGB (every pixel opaque), reused for every frame.
    std::vector<std::uint8_t> pixels_;
    std::vector<GifByteType> indices_;
    NeuQuant quantiser_;
    std::unique_ptr<ColorCache> cache_ = std::make_unique<ColorCache>();
};

std::expected<void, VideoError> GifWriter::open(const VideoSettings& settings) {
    if (settings.width > max_side || settings.height > max_side) {
        return std::unexpected(
            VideoError::bad_settings("a GIF is at most 65535 pixels a side"));
    }
    width_ = static_cast<std::uint16_t>(settings.width);
    height_ = static_cast<std::uint16_t>(settings.height);
    // A rate of zero counts as one frame a second.
    clock_.fps = std::max<std::uint32_t>(settings.fps, 1);
    buffer_.reserve(write_buffer_bytes);
    int code = 0;
    gif_ = EGifOpen(this, write_bytes, &code);
    if (gif_ == nullptr) {
        return std::unexpected(failure(code));
    }
    // Extension blocks need GIF89a. This comes before the screen descriptor because that call
    // writes the version header.
    EGifSetGifVersion(gif_, true);
    // There is no global colour table, since each image brings its own.
    if (EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr) == GIF_ERROR) {
        return std::unexpected(failure(gif_->Error));
    }
    // NOTE: the NETSCAPE2.0 block with a loop count of 0 makes viewers loop forever.
    static constexpr std::array<GifByteType, 11> application{'N', 'E', 'T', 'S', 'C', 'A',
                                                            'P', 'E', '2', '.', '0'};
    // Sub-block number 1, then the loop count as two bytes, low byte first.
    static constexpr std::array<GifByteType, 3> loop{1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, application.size(), application.data()) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, loop.size(), loop.data()) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        return std::unexpected(failure(gif_->Error));
    }
    return {};
}

// giflib takes a return value other than count as a failed write. Bytes collect until the next
// piece would pass 8192: with 8190 held, a piece of 5 flushes first and is then stored.
int GifWriter::write_bytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* writer = static_cast<GifWriter*>(gif->UserData);
    const auto length = static_cast<std::size_t>(std::max(count, 0));
    if (writer->buffer_.size() + length > write_buffer_bytes && !writer->flush_buffer()) {
        return 0;
    }
    // The buffer is empty here, as a piece this long has forced out anything held, so writing
    // straight to the file keeps the byte order.
    if (length >= write_buffer_bytes) {
        if (auto written = writer->file_.write({bytes, length}); !written) {
            writer->write_error_ = written.error().io.value();
            return 0;
        }
        return count;
    }
    writer->buffer_.insert(writer->buffer_.end(), bytes, bytes + length);
    return count;
}

bool GifWriter::flush_buffer() {
    if (auto written = file_.write(buffer_); !written) {
        write_error_ = written.error().io.value();
        return false;
    }
    buffer_.clear();
    return true;
}

// A recorded errno wins over giflib's code, which says only that some write failed; EIO stands in
// when no errno was recorded.
VideoError GifWriter::failure(int code) const {
    if (code == E_GIF_ERR_WRITE_FAILED || write_error_ != 0) {
        return VideoError::io_errno(write_error_ != 0 ? write_error_ : EIO);
    }
    const char* text = GifErrorString(code);
    return VideoError::gif_encoding(text != nullptr ? text : "unknown error");
}

std::expected<void, VideoError> GifWriter::write_frame(std::span<const std::uint8_t> rgba) {
    // Asked before quantise, so a skipped frame costs no palette search and still counts as a
    // success.
    const std::optional<std::uint16_t> delay = next_gif_delay(clock_);
    if (!delay) {
        return {};
    }
    quantise(rgba);
    // Packed flags, the delay with its low byte first, and an unused transparent index. A delay of
    // 300 becomes 44 and 1. The block must come before the image it applies to.
    const std::array<GifByteType, 4> control{0, static_cast<GifByteType>(*delay & 0xff),
                                             static_cast<GifByteType>(*delay >> 8), 0};
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, control.size(), control.data()) ==
        GIF_ERROR) {
        return std::unexpected(failure(gif_->Error));
    }
    std::array<GifColorType, NeuQuant::colors> colors{};
    for (int i = 0; i < NeuQuant::colors; ++i) {
        const PaletteColor& color = quantiser_.palette()[i];
        colors[i] = {color.r, color.g, color.b};
    }
    // The map may point at a local array because giflib makes its own copy.
    ColorMapObject map{.ColorCount = NeuQuant::colors,
                       .BitsPerPixel = 8,
                       .SortFlag = false,
                       .Colors = colors.data()};
    if (EGifPutImageDesc(gif_, 0, 0, width_, height_, false, &map) == GIF_ERROR) {
        return std::unexpected(failure(gif_->Error));
    }
    // Keeps rows × width within an int. At 65535 pixels wide this gives 32768 rows, so a picture
    // 65535 high goes out in two calls.
    const int rows_at_once = std::max(1, 0x7fffffff / std::max<int>(width_, 1));
    for (int row = 0; row < height_; row += rows_at_once) {
        const int rows = std::min(rows_at_once, height_ - row);
        if (EGifPutLine(gif_, indices_.data() + static_cast<std::size_t>(row) * width_,
                        rows * width_) == GIF_ERROR) {
            return std::unexpected(failure(gif_->Error));
        }
    }
    return {};
}

// Learns the frame's palette from its opaque colours and maps every pixel to it.
void GifWriter::quantise(std::span<const std::uint8_t> rgba) {
    // Widened before multiplying, as 65535 × 65535 does not fit in an int.
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    pixels_.resize(count * 3);
    indices_.resize(count);
    // Expects tightly packed rows, at least 4 × count bytes in all.
    for (std::size_t i = 0; i < count; ++i) {
        pixels_[3 * i] = rgba[4 * i];
        pixels_[3 * i + 1] = rgba[4 * i + 1];
        pixels_[3 * i + 2] = rgba[4 * i + 2];
    }
    quantiser_.learn(pixels_, sampling_factor);
    // Cached indices belong to the previous palette, so they must go once a new one is learned.
    // Zero marks an empty slot; bit 24 keeps black from looking like one.
    cache_->keys.fill(0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t r = pixels_[3 * i];
        const std::uint32_t g = pixels_[3 * i + 1];
        const std::uint32_t b = pixels_[3 * i + 2];
        const std::uint32_t key = (1u << 24) | (r << 16) | (g << 8) | b;
        // The top 12 bits of the 32-bit product pick the slot: black, key 0x1000000, gives
        // 0xB1000000 and so slot 2832.
        const std::size_t slot = ((key * 2654435761u) >> 20) % cache_slots;
        // The whole key is compared, so two colours sharing a slot cost an extra search but never
        // a wrong index.
        if (cache_->keys[slot] != key) {
            cache_->keys[slot] = key;
            cache_->indices[slot] = quantiser_.index_of(static_cast<int>(r), static_cast<int>(g),
                                                        static_cast<int>(b));
        }
        indices_[i] = cache_->indices[slot];
    }
}

// Needs a successful open. The order matters: closing puts the trailer into buffer_, the flush
// moves it to the file, and only then is the file published.
std::expected<SavedVideo, VideoError> GifWriter::finish() {
    int code = 0;
    // Cleared before closing, so that abandon on the failure path does not close the handle again.
    GifFileType* gif = std::exchange(gif_, nullptr);
    if (EGifCloseFile(gif, &code) == GIF_ERROR) {
        const VideoError error = failure(code);
        abandon();
        return std::unexpected(error);
    }
    if (!flush_buffer()) {
        const VideoError error = VideoError::io_errno(write_error_);
        abandon();
        return std::unexpected(error);
    }
    std::expected<SavedVideo, VideoError> saved = file_.publish();
    if (!saved) {
        abandon();
    }
    return saved;
}

void GifWriter::abandon() {
    // Must come before the discard, since closing still writes through file_.
    close_encoder();
    pixels_ = {};
    indices_ = {};
    file_.discard();
}

void GifWriter::close_encoder() {
    if (GifFileType* gif = std::exchange(gif_, nullptr)) {
        // NOTE: the trailer this writes goes into the temporary that is deleted anyway.
        int code = 0;
        EGifCloseFile(gif, &code);
    }
}

}  // namespace

SinkResult open_gif_writer(const VideoSettings& settings, const std::filesystem::path& path,
                           const WorkerHooks& hooks) {
    std::expected<OutputFile, VideoError> file = OutputFile::create(path, hooks.fail_writes_after);
    if (!file) {
        return std::unexpected(std::move(file.error()));
    }
    auto writer = std::make_unique<GifWriter>(std::move(*file));
    // On failure the writer is destroyed on return, and its destructor closes any encoder already
    // opened.
    if (auto opened = writer->open(settings); !opened) {
        return std::unexpected(std::move(opened.error()));
    }
    return writer;
}

}  // namespace vornhall::video::detail
