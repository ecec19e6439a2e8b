#pragma once
// A software mixer with no sound card: mixes every voice into stereo float frames when
// `mix` is called and hands them back. Implements the whole `AudioDevice` contract with
// linear-interpolation resampling. Does not implement: output to hardware, clipping
// (samples above 1 stay as mixed), any thread of its own.
// Tests read back what was mixed; video export mixes a replay's sound with it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/device.hpp"

namespace vornhall::audio {

/// Settings of a loopback device.
struct LoopbackConfig {
    /// Output frames per second (default 48000).
    std::uint32_t sample_rate = 48000;
};

/// Mixes voices in software into stereo frames, pulled explicitly by its owner.
class LoopbackDevice final : public AudioDevice {
public:
    explicit LoopbackDevice(LoopbackConfig config = {});
    ~LoopbackDevice() override;

    void start_voice(VoiceId id, std::unique_ptr<SampleSource> source,
                     const VoiceMix& mix) override;
    void update_voice(VoiceId id, const VoiceMix& mix) override;
    void stop_voice(VoiceId id) override;
    [[nodiscard]] VoiceProgress voice_progress(VoiceId id) const override;
    void tick() override;

    /// Output frames per second.
    [[nodiscard]] std::uint32_t sample_rate() const noexcept { return config_.sample_rate; }
    /// Mixes the next `frames` frames: interleaved left, right; silence when nothing plays.
    [[nodiscard]] std::vector<float> mix(std::size_t frames);
    /// Mixes the next out.size() / 2 frames into `out` (interleaved stereo), replacing it.
    void mix_into(std::span<float> out);

private:
    struct Voice;

    LoopbackConfig config_;
    std::map<VoiceId, std::unique_ptr<Voice>> voices_;
};

}  // namespace vornhall::audio
