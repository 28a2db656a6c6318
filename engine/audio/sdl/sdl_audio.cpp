/*
 * Plays clips on SDL_mixer channels. A play looks up or builds a chunk converted to the device's
 * format for that clip and pitch, starts it on a free channel and returns an id made of the
 * channel and its generation, so that an old id cannot touch a newer sound on the same channel.
 * Channel volumes are recomputed from the stored voice and group volumes whenever either changes.
 * Chunks borrow their sample memory from the cache, which therefore may release an entry only when
 * no channel plays it.
 */
#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr int k_start_channels = 64;
// A channel index must also fit in the low 16 bits of a voice id.
constexpr int k_max_channels = 256;

class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend(int rate, int channels) : rate_(rate), channels_(channels) {
    // Sized by what the mixer really allocated; the generation and mix arrays stay as long as the
    // channel list.
    generation_.assign(static_cast<std::size_t>(Mix_AllocateChannels(k_start_channels)), 0);
    mix_.resize(generation_.size());
  }
  ~SdlAudioBackend() override {
    // Channels must fall silent before their chunks go, and chunks are freed while the mixer is
    // still open. The sample buffers themselves go last, with the members.
    Mix_HaltChannel(-1);
    for (auto& [key, c] : chunks_) Mix_FreeChunk(c.chunk);
    for (auto& c : stale_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::string name() const override {
    const char* d = SDL_GetCurrentAudioDriver();
    return std::string("sdl_mixer:") + (d ? d : "?");
  }

  VoiceId play(const AudioClipPtr& clip, float volume, float pitch, bool loop, AudioGroup group) override {
    if (!clip || clip->frames() == 0 || !(pitch > 0)) return 0;
    // Chunks replaced while they were sounding are released here, once their channels have
    // finished.
    free_stale();
    Mix_Chunk* chunk = chunk_for(clip, pitch);
    if (chunk == nullptr) return 0;
    // Channel -1 asks for the first free one; a loop count of -1 repeats forever and 0 plays once.
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 && static_cast<int>(generation_.size()) < k_max_channels) {
      // Every channel is busy: a bigger mixer rather than a lost sound.
      int n = Mix_AllocateChannels(std::min(static_cast<int>(generation_.size()) * 2, k_max_channels));
      // Existing generations survive the growth, so ids already handed out stay valid.
      generation_.resize(static_cast<std::size_t>(n), 0);
      mix_.resize(generation_.size());
      ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (ch < 0) return 0;
    // The channel is known only after the play, and it keeps the volume of its previous sound
    // until apply() sets the new one.
    mix_[static_cast<std::size_t>(ch)] = {volume, group};
    apply(ch);
    // Raised before packing, so even the first play on channel 0 gives 65536 and not the "no
    // voice" value 0. Channel 3 in generation 2 gives 2 * 65536 + 3 = 131075.
    std::uint32_t gen = ++generation_[static_cast<std::size_t>(ch)];
    return (static_cast<VoiceId>(gen) << 16) | static_cast<VoiceId>(ch);
  }

  void prepare(const AudioClipPtr& clip) override {
    if (clip && clip->frames() > 0) chunk_for(clip, 1.0f);
  }

  void stop(VoiceId v) override {
    if (int ch = channel_of(v); ch >= 0) Mix_HaltChannel(ch);
  }

  void set_volume(VoiceId v, float volume) override {
    if (int ch = channel_of(v); ch >= 0) {
      mix_[static_cast<std::size_t>(ch)].volume = volume;
      apply(ch);
    }
  }

  void set_group_volume(AudioGroup g, float v) override {
    groups_[static_cast<std::size_t>(g)] = v;
    // Idle channels may be updated as well; their next play sets the mix again.
    for (std::size_t ch = 0; ch < mix_.size(); ++ch)
      if (mix_[ch].group == g) apply(static_cast<int>(ch));
  }

  bool playing(VoiceId v) const override {
    int ch = channel_of(v);
    // An id still matches after its sound ends, until the channel is reused, so the mixer has to
    // be asked too.
    return ch >= 0 && Mix_Playing(ch) != 0;
  }

  float level(VoiceId v) const override {
    int ch = channel_of(v);
    if (ch < 0 || Mix_Playing(ch) == 0) return 0;
    // A volume of -1 only queries. A channel at 64 of 128 under a full master gives 0.5.
    return static_cast<float>(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME * static_cast<float>(Mix_MasterVolume(-1)) /
           MIX_MAX_VOLUME;
  }

  void set_master_volume(float v) override {
    Mix_MasterVolume(to_mix(v));
    Mix_VolumeMusic(to_mix(v));
  }

 private:
  // A channel's own volume and group; the device's channel volume is their product, the master
  // volume on top.
  struct ChannelMix {
    float volume = 1;
    AudioGroup group = AudioGroup::Effects;
  };
  void apply(int ch) {
    const ChannelMix& m = mix_[static_cast<std::size_t>(ch)];
    Mix_Volume(ch, to_mix(m.volume * groups_[static_cast<std::size_t>(m.group)]));
  }

  struct Converted {
    // Weak, so that the cache does not keep a dropped clip alive.
    std::weak_ptr<const AudioClip> clip;
    // The chunk points into this buffer and does not own it, so the two must stay together.
    std::vector<std::int16_t> pcm;
    Mix_Chunk* chunk = nullptr;
  };

  static int to_mix(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

  int channel_of(VoiceId v) const {
    if (v == 0) return -1;
    auto ch = static_cast<std::size_t>(v & 0xffff);
    auto gen = static_cast<std::uint32_t>(v >> 16);
    // A different generation means that the channel has since been given to another sound.
    if (ch >= generation_.size() || generation_[ch] != gen) return -1;
    return static_cast<int>(ch);
  }

  Mix_Chunk* chunk_for(const AudioClipPtr& clip, float pitch) {
    // Pitches are cached in steps of a hundredth: 1.234 becomes key 123 and sounds at 1.23. A
    // pitch of 0.004 becomes key 0, which converts to nothing, so the play fails.
    int pitch_key = static_cast<int>(std::lround(pitch * 100.0f));
    auto key = std::make_pair(clip.get(), pitch_key);
    if (auto it = chunks_.find(key); it != chunks_.end()) {
      if (it->second.clip.lock() == clip) return it->second.chunk;
      // A clip that died and whose address came back: this entry is stale. A chunk may only go
      // once nothing plays it.
      if (!in_use(it->second.chunk)) {
        Mix_FreeChunk(it->second.chunk);
        chunks_.erase(it);
      } else {
        // Moving the entry carries its sample buffer along unchanged, so the sounding chunk still
        // reads valid memory.
        stale_.push_back(std::move(it->second));
        chunks_.erase(it);
      }
    }
    Converted c;
    c.clip = clip;
    c.pcm = convert(*clip, static_cast<float>(pitch_key) / 100.0f);
    if (c.pcm.empty()) return nullptr;
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                static_cast<Uint32>(c.pcm.size() * sizeof(std::int16_t)));
    if (c.chunk == nullptr) return nullptr;
    Mix_Chunk* out = c.chunk;
    // Moving the vector keeps its storage in place, so the chunk's pointer into it holds.
    chunks_.emplace(key, std::move(c));
    return out;
  }

  void free_stale() {
    if (stale_.empty()) return;
    stale_.erase(std::remove_if(stale_.begin(), stale_.end(),
                                [&](Converted& c) {
                                  if (in_use(c.chunk)) return false;
                                  Mix_FreeChunk(c.chunk);
                                  return true;
                                }),
                 stale_.end());
  }

  bool in_use(Mix_Chunk* chunk) const {
    // A channel can still name its last chunk after finishing, so only channels that are playing
    // count.
    for (std::size_t ch = 0; ch < generation_.size(); ++ch)
      if (Mix_Playing(static_cast<int>(ch)) && Mix_GetChunk(static_cast<int>(ch)) == chunk) return true;
    return false;
  }

  // To the device's rate and channel count, at the pitch, by linear interpolation.
  std::vector<std::int16_t> convert(const AudioClip& clip, float pitch) const {
    // Rate and pitch combine into one step: a 22050 Hz clip at pitch 1 on a 44100 Hz device steps
    // by 0.5, giving about twice the frames.
    double step = static_cast<double>(pitch) * clip.sample_rate / rate_;
    std::vector<std::int16_t> frames = resample(clip, static_cast<float>(step));
    std::size_t in_ch = static_cast<std::size_t>(clip.channels), out_ch = static_cast<std::size_t>(channels_);
    std::size_t n = in_ch > 0 ? frames.size() / in_ch : 0;
    std::vector<std::int16_t> out(n * out_ch);
    for (std::size_t f = 0; f < n; ++f)
      for (std::size_t c = 0; c < out_ch; ++c) {
        if (in_ch == out_ch) {
          out[f * out_ch + c] = frames[f * in_ch + c];
        } else if (in_ch == 1) {
          out[f * out_ch + c] = frames[f];
        } else {
          // More channels than the device: mix them down.
          int sum = 0;
          for (std::size_t k = 0; k < in_ch; ++k) sum += frames[f * in_ch + k];
          // The average goes to every output channel: 1000 and 3000 give 2000. Summing in int
          // keeps the total from overflowing 16 bits.
          out[f * out_ch + c] = static_cast<std::int16_t>(sum / static_cast<int>(in_ch));
        }
      }
    return out;
  }

  int rate_;
  int channels_;
  std::vector<std::uint32_t> generation_;
  std::vector<ChannelMix> mix_;
  std::array<float, k_audio_groups> groups_{1, 1};
  std::map<std::pair<const AudioClip*, int>, Converted> chunks_;
  std::vector<Converted> stale_;
};

}  // namespace

std::unique_ptr<AudioBackend> make_sdl_audio(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("cannot start SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    if (error) *error = std::string("cannot open a sound device: ") + Mix_GetError();
    // Balances the init above, since no backend will exist to do it in its destructor.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The device may differ from the request, and conversion has to aim at what was opened.
  Mix_QuerySpec(&rate, &format, &channels);
  return std::make_unique<SdlAudioBackend>(rate > 0 ? rate : 44100, channels > 0 ? channels : 2);
}

}  // namespace engine
