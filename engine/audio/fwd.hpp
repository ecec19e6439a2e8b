#pragma once
// Forward declarations of the audio service's types.

namespace vornhall::audio {

struct SoundBuffer;
class SampleSource;
class BufferSource;
class SoundStream;
struct VoiceId;
struct GroupId;
struct VoiceMix;
struct VoiceProgress;
class AudioDevice;
class LoopbackDevice;
class OpenAlDevice;
struct Listener;
struct PlaySettings;
class AudioEngine;

}  // namespace vornhall::audio
