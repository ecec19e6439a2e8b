/*
 * Opens finished MP4 and GIF files with libavformat, libavcodec, libswscale and giflib and copies
 * what they hold into plain structs that tests can compare. The MP4 path notes the stream
 * parameters first, then walks the packets, sending them to decoders if asked, and finally flushes
 * those decoders. The GIF path loads the whole file at once and expands palette indices to RGB.
 * Failures to open or parse a file are reported in the error field of the result. The results own
 * their data, so they outlive the library handles.
 */
#include "video/tests/support/read_back.hpp"

#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <gif_lib.h>

namespace vornhall::video::test {
namespace {

// The FFmpeg free functions used by these deleters take a pointer to the pointer and null it. Here
// that is the deleter's own parameter, which is enough because unique_ptr drops its copy itself.
struct InputClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

// Returns null when there is no decoder for the codec or it can't be opened. read_mp4 then still
// counts the packets but leaves the decoded fields empty.
CodecPtr open_decoder(const AVStream& stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (decoder == nullptr) {
        return nullptr;
    }
    CodecPtr codec(avcodec_alloc_context3(decoder));
    if (avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return nullptr;
    }
    return codec;
}

std::vector<std::uint8_t> to_rgb(const AVFrame& frame) {
    // Widening the width first makes the whole product size_t. Rows are packed without padding: a
    // 4×2 picture takes 24 bytes with a stride of 12.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame.width) * frame.height * 3);
    SwsContext* scaler =
        sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                       frame.width, frame.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                       nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Reads the picture as limited-range BT.709 and writes full-range RGB. Without this call
    // swscale would use its default BT.601 coefficients and the colours would shift. The last two
    // values are contrast and saturation in 16.16 fixed point, so 1 << 16 is 1.0.
    sws_setColorspaceDetails(scaler, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
    std::uint8_t* planes[1] = {rgb.data()};
    int strides[1] = {frame.width * 3};
    sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scaler);
    return rgb;
}

// One packet can yield no frame or several, so this takes frames until the decoder has none ready.
// It is called after each accepted packet and once more after the flush.
void drain(AVCodecContext& codec, AVFrame& frame, Mp4Contents& contents, bool is_video) {
    while (avcodec_receive_frame(&codec, &frame) >= 0) {
        if (is_video) {
            // Later pictures are still received, to keep the decoder moving, but not converted.
            if (contents.first_picture.empty()) {
                contents.first_picture = to_rgb(frame);
            }
        } else {
            // Plane 0 holds just the first channel when the samples are planar floats, which is
            // what FFmpeg's own AAC decoder puts out.
            const auto* samples = reinterpret_cast<const float*>(frame.extended_data[0]);
            contents.sound.insert(contents.sound.end(), samples, samples + frame.nb_samples);
        }
        av_frame_unref(&frame);
    }
}

}  // namespace

Mp4Contents read_mp4(const std::filesystem::path& path, bool decode) {
    Mp4Contents contents;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        contents.error = "couldn't open " + path.string();
        return contents;
    }
    // Ownership starts only after a successful open; on failure avformat_open_input has already
    // freed the context.
    std::unique_ptr<AVFormatContext, InputClose> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        contents.error = "no stream info";
        return contents;
    }
    // Stream indices in packets start at 0, so -1 matches none. With several streams of a kind,
    // the last one is kept.
    int video_index = -1;
    int sound_index = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters& parameters = *format->streams[i]->codecpar;
        if (parameters.codec_type == AVMEDIA_TYPE_VIDEO) {
            ++contents.video_streams;
            video_index = static_cast<int>(i);
            // A profile of -1 marks a codec other than H.264; the sample rate below does the same
            // for sound that isn't AAC.
            contents.profile = parameters.codec_id == AV_CODEC_ID_H264 ? parameters.profile : -1;
            contents.width = parameters.width;
            contents.height = parameters.height;
            contents.fps = av_q2d(format->streams[i]->avg_frame_rate);
        } else if (parameters.codec_type == AVMEDIA_TYPE_AUDIO) {
            ++contents.sound_streams;
            sound_index = static_cast<int>(i);
            contents.sample_rate =
                parameters.codec_id == AV_CODEC_ID_AAC ? parameters.sample_rate : -1;
            contents.channels = parameters.ch_layout.nb_channels;
        }
    }
    CodecPtr video_decoder;
    CodecPtr sound_decoder;
    if (decode && video_index >= 0) {
        video_decoder = open_decoder(*format->streams[video_index]);
    }
    if (decode && sound_index >= 0) {
        sound_decoder = open_decoder(*format->streams[sound_index]);
    }
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == video_index) {
            if ((packet->flags & AV_PKT_FLAG_KEY) != 0) {
                // Pushed before the count goes up, so positions start at 0: key frames in the
                // first and 31st video packets give {0, 30}.
                contents.key_frames.push_back(contents.video_packets);
            }
            ++contents.video_packets;
            if (video_decoder && avcodec_send_packet(video_decoder.get(), packet.get()) >= 0) {
                drain(*video_decoder, *frame, contents, true);
            }
        } else if (packet->stream_index == sound_index && sound_decoder) {
            if (avcodec_send_packet(sound_decoder.get(), packet.get()) >= 0) {
                drain(*sound_decoder, *frame, contents, false);
            }
        }
        // av_read_frame hands over a new reference each time, so the packet is released even when
        // its stream was skipped.
        av_packet_unref(packet.get());
    }
    if (video_decoder) {
        // A null packet starts the flush: frames the decoder held back, for instance for
        // reordering, come out only now.
        avcodec_send_packet(video_decoder.get(), nullptr);
        drain(*video_decoder, *frame, contents, true);
    }
    if (sound_decoder) {
        avcodec_send_packet(sound_decoder.get(), nullptr);
        drain(*sound_decoder, *frame, contents, false);
    }
    return contents;
}

GifContents read_gif(const std::filesystem::path& path) {
    GifContents contents;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        contents.error = GifErrorString(code);
        return contents;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        // The error code lives in the GIF handle, so it is read before the handle is closed.
        contents.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return contents;
    }
    contents.width = gif->SWidth;
    contents.height = gif->SHeight;
    contents.has_global_palette = gif->SColorMap != nullptr;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        // Stops one short of the end because the loop count sits in the block after the
        // NETSCAPE2.0 header. Its low byte comes first: 44 and 1 give 44 + 256 = 300.
        for (int b = 0; b + 1 < saved.ExtensionBlockCount; ++b) {
            const ExtensionBlock& block = saved.ExtensionBlocks[b];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock& data = saved.ExtensionBlocks[b + 1];
                contents.loop_count = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        GifImage image;
        GraphicsControlBlock control{};
        // An image without a graphics control block keeps a delay of 0 and no transparency. Delays
        // are in hundredths of a second.
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            image.delay = control.DelayTime;
            image.has_transparency = control.TransparentColor != NO_TRANSPARENT_COLOR;
        }
        // An image's own palette takes precedence over the global one. The count noted is the size
        // of the table, not the number of colours the pixels use.
        const ColorMapObject* map =
            saved.ImageDesc.ColorMap != nullptr ? saved.ImageDesc.ColorMap : gif->SColorMap;
        image.colors = map != nullptr ? map->ColorCount : 0;
        const std::size_t count =
            static_cast<std::size_t>(saved.ImageDesc.Width) * saved.ImageDesc.Height;
        // Covers the image's own rectangle, which may be smaller than the GIF's screen. resize
        // fills with zeros, so without a palette the pixels stay black.
        image.rgb.resize(count * 3);
        for (std::size_t p = 0; p < count && map != nullptr; ++p) {
            const GifColorType& color = map->Colors[saved.RasterBits[p]];
            image.rgb[3 * p] = color.Red;
            image.rgb[3 * p + 1] = color.Green;
            image.rgb[3 * p + 2] = color.Blue;
        }
        contents.images.push_back(std::move(image));
    }
    DGifCloseFile(gif, &code);
    return contents;
}

}  // namespace vornhall::video::test
