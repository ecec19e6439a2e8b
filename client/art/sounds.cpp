#include "client/art/sounds.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vornhall::art {

namespace {

constexpr std::array<SoundKind, 6> kinds{SoundKind::Click, SoundKind::Chime, SoundKind::Thump,
                                         SoundKind::Noise, SoundKind::Hum,   SoundKind::Music};

constexpr float two_pi = 2.0F * std::numbers::pi_v<float>;

float seconds(std::uint32_t frame) {
    return static_cast<float>(frame) / static_cast<float>(sound_rate);
}

/// A sine of `hz` at frame `i`; with a frequency that is a whole number of cycles over a
/// loop's length, the loop closes on itself.
float tone(float hz, std::uint32_t i) {
    // NOTE: the phase is reduced in whole cycles first, so long sounds keep their precision.
    const double cycles = static_cast<double>(hz) * i / sound_rate;
    return std::sin(two_pi * static_cast<float>(cycles - std::floor(cycles)));
}

/// A decaying envelope with a short attack, so nothing starts with a click.
float pluck(float t, float decay) {
    const float attack = std::min(1.0F, t / 0.004F);
    return attack * std::exp(-t / decay);
}

/// Deterministic white noise in -1..1.
float noise(std::uint32_t i) {
    std::uint32_t x = i * 747796405U + 2891336453U;
    x = ((x >> ((x >> 28U) + 4U)) ^ x) * 277803737U;
    x = (x >> 22U) ^ x;
    return static_cast<float>(x) / 2147483648.0F - 1.0F;
}

}  // namespace

std::string_view sound_name(SoundKind kind) {
    switch (kind) {
        case SoundKind::Click:
            return "click";
        case SoundKind::Chime:
            return "chime";
        case SoundKind::Thump:
            return "thump";
        case SoundKind::Noise:
            return "noise";
        case SoundKind::Hum:
            return "hum";
        case SoundKind::Music:
            return "music";
    }
    return "click";
}

std::span<const SoundKind> all_sounds() { return kinds; }

bool is_loop(SoundKind kind) { return kind == SoundKind::Hum || kind == SoundKind::Music; }

std::uint32_t sound_frames(SoundKind kind) {
    switch (kind) {
        case SoundKind::Click:
            return sound_rate / 10;
        case SoundKind::Chime:
            return sound_rate * 7 / 10;
        case SoundKind::Thump:
            return sound_rate * 3 / 10;
        case SoundKind::Noise:
            return sound_rate * 4 / 10;
        case SoundKind::Hum:
        case SoundKind::Music:
            return sound_rate;
    }
    return sound_rate;
}

std::vector<float> synthesise(SoundKind kind) {
    const std::uint32_t frames = sound_frames(kind);
    std::vector<float> out(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float t = seconds(i);
        float s = 0.0F;
        switch (kind) {
            case SoundKind::Click:
                s = pluck(t, 0.012F) * (0.6F * tone(2200.0F, i) + 0.4F * noise(i));
                break;
            case SoundKind::Chime:
                // Two bell tones, the second a fifth above and 0.18 s later.
                s = 0.45F * pluck(t, 0.25F) * tone(880.0F, i);
                if (t >= 0.18F) {
                    s += 0.45F * pluck(t - 0.18F, 0.25F) * tone(1320.0F, i);
                }
                break;
            case SoundKind::Thump: {
                // A pitch falling from 160 Hz to 50 Hz, integrated so the phase stays smooth.
                const float hz0 = 160.0F;
                const float fall = 8.0F;
                const float phase = 50.0F * t + (hz0 - 50.0F) * (1.0F - std::exp(-fall * t)) / fall;
                s = 0.9F * pluck(t, 0.08F) * std::sin(two_pi * phase);
                break;
            }
            case SoundKind::Noise:
                s = 0.6F * pluck(t, 0.1F) * noise(i);
                break;
            case SoundKind::Hum:
                s = 0.3F * tone(110.0F, i) + 0.15F * tone(220.0F, i) + 0.05F * tone(330.0F, i);
                break;
            case SoundKind::Music: {
                // Four notes of a quarter second each; every frequency is a multiple of 4 Hz,
                // so each note ends on a whole cycle and the phrase repeats cleanly.
                constexpr std::array<float, 4> notes{264.0F, 332.0F, 396.0F, 332.0F};
                const std::uint32_t quarter = sound_rate / 4;
                const std::uint32_t note = std::min<std::uint32_t>(i / quarter, 3);
                const float local = seconds(i - note * quarter);
                const float fade = std::min(1.0F, (0.25F - local) / 0.01F);
                s = 0.35F * pluck(local, 0.2F) * std::max(0.0F, fade) * tone(notes[note], i) +
                    0.1F * tone(132.0F, i);
                break;
            }
        }
        out[i] = std::clamp(s, -1.0F, 1.0F);
    }
    return out;
}

std::vector<std::uint8_t> encode_wav(std::span<const float> samples, std::uint32_t rate) {
    std::vector<std::uint8_t> out;
    const auto put32 = [&out](std::uint32_t v) {
        for (int b = 0; b < 4; ++b) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
        }
    };
    const auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto text = [&out](std::string_view four) {
        out.insert(out.end(), four.begin(), four.end());
    };
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    text("RIFF");
    put32(36 + data_bytes);
    text("WAVE");
    text("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    text("data");
    put32(data_bytes);
    for (const float s : samples) {
        const long value = std::lround(std::clamp(s, -1.0F, 1.0F) * 32767.0F);
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
    }
    return out;
}

}  // namespace vornhall::art
