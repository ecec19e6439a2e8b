#pragma once
// The sound card through OpenAL Soft. Implements `AudioDevice`: every voice is an OpenAL
// source fed by a queue of small stereo buffers that `tick` refills from the voice's
// sample source, so short effects and long music streams play the same way. OpenAL's
// distance model is off (`AL_NONE`); panning and channel gains are applied while filling
// buffers, the overall gain through AL_GAIN up to the context's gain limit
// (AL_SOFT_gain_clamp_ex) and in the samples beyond it, so gains above 1 reach the mix.
// Gain and speed changes are heard at once; pan changes once the queued buffers have
// played (about 0.2 s). Does not implement: HRTF, effects, capture.
//
// `tick` must run every frame on the owning thread, or voices run dry and pause until
// the next tick. A loopback device (ALC_SOFT_loopback) renders on request instead of
// to a sound card, so tests can read back what OpenAL mixed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/device.hpp"

namespace vornhall::audio {

/// Settings of an OpenAL device.
struct OpenAlConfig {
    /// The device to open; empty opens the system's default (default empty).
    std::string device_name{};
    /// Render on request with `render` instead of to a sound card (default off).
    bool loopback = false;
    /// Output frames per second of a loopback device (default 48000).
    std::uint32_t loopback_rate = 48000;
    /// Source frames per queued buffer (default 2048).
    std::uint32_t buffer_frames = 2048;
    /// Buffers queued per voice (default 4).
    std::uint32_t buffer_count = 4;
};

/// Voices played through OpenAL Soft.
class OpenAlDevice final : public AudioDevice {
public:
    ~OpenAlDevice() override;
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    void start_voice(VoiceId id, std::unique_ptr<SampleSource> source,
                     const VoiceMix& mix) override;
    void update_voice(VoiceId id, const VoiceMix& mix) override;
    void stop_voice(VoiceId id) override;
    [[nodiscard]] VoiceProgress voice_progress(VoiceId id) const override;
    void tick() override;

    /// The opened device's name as OpenAL reports it.
    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    /// The largest gain OpenAL applies itself; more is applied in the samples.
    [[nodiscard]] float gain_limit() const noexcept { return gain_limit_; }
    /// Loopback devices only: renders the next `frames` stereo frames (interleaved).
    [[nodiscard]] std::expected<std::vector<float>, std::string> render(std::size_t frames);

private:
    struct Voice;
    struct Context;
    friend std::expected<std::unique_ptr<OpenAlDevice>, std::string> open_openal_device(
        const OpenAlConfig& config);
    OpenAlDevice(OpenAlConfig config, std::unique_ptr<Context> context);

    void make_current() const;
    void apply(Voice& voice) const;
    void fill(Voice& voice, unsigned buffer);
    void refill(Voice& voice);

    OpenAlConfig config_;
    std::unique_ptr<Context> context_;
    std::map<VoiceId, std::unique_ptr<Voice>> voices_;
    std::string name_;
    float gain_limit_ = 1.0f;
    bool has_float_ = false;
    bool has_direct_channels_ = false;
    /// A refused voice has been logged; later refusals are not, so a full device does
    /// not log every frame.
    bool logged_refusal_ = false;
    std::vector<float> scratch_;
    std::vector<float> stereo_;
    std::vector<std::int16_t> stereo16_;
};

/// Opens an OpenAL device and its context, with the distance model off.
[[nodiscard]] std::expected<std::unique_ptr<OpenAlDevice>, std::string> open_openal_device(
    const OpenAlConfig& config = {});

}  // namespace vornhall::audio
