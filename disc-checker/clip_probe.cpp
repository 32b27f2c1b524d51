#include "clip_probe.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace kx::check {

namespace {

// The libraries' errors while one clip is read: cut packets, undecodable frames. Counted,
// never printed (they would mix with the report); the checker runs on one thread.
struct Damage {
  int reports = 0;
  double at = 0;
  const double* now = nullptr;  // the time of the packet being read
};
thread_local Damage* damage = nullptr;

void CountErrors(void*, int level, const char*, va_list) {
  if (!damage || level > AV_LOG_ERROR) return;
  if (damage->reports++ == 0 && damage->now) damage->at = *damage->now;
}

void Quiet() {
  static const bool once = [] {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(CountErrors);
    return true;
  }();
  (void)once;
}

// Demuxers that read still pictures or text: such files are no clips for the title.
bool StillOrText(const char* demuxer) {
  const std::string_view name = demuxer;
  if (name.size() > 5 && name.substr(name.size() - 5) == "_pipe") return true;
  for (const char* still :
       {"image2", "gif",       "apng",     "ico",     "tty",        "txt",     "srt", "ass",
        "webvtt", "subviewer", "microdvd", "jacosub", "mpl2",       "vplayer", "pjs", "sami",
        "stl",    "realtext",  "aqtitle",  "lrc",     "ffmetadata", "concat",  "hls"})
    if (name == still) return true;
  return false;
}

struct Memory {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

int ReadMemory(void* opaque, std::uint8_t* buffer, int size) {
  Memory& m = *static_cast<Memory*>(opaque);
  const std::size_t n = std::min<std::size_t>(std::size_t(size), m.size - m.at);
  if (n == 0) return AVERROR_EOF;
  std::memcpy(buffer, m.data + m.at, n);
  m.at += n;
  return int(n);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
  Memory& m = *static_cast<Memory*>(opaque);
  if (whence & AVSEEK_SIZE) return int64_t(m.size);
  whence &= ~AVSEEK_FORCE;
  int64_t base = whence == SEEK_CUR ? int64_t(m.at) : whence == SEEK_END ? int64_t(m.size) : 0;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  if (offset > int64_t(m.size) - base || offset < -base) return -1;
  m.at = std::size_t(base + offset);
  return int64_t(m.at);
}

struct InputDeleter {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct IoDeleter {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Decodes a whole stream: its errors count as damage, and it decodes when a frame comes out.
class StreamDecoder {
 public:
  explicit StreamDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return;
    context_.reset(avcodec_alloc_context3(codec));
    if (!context_ || avcodec_parameters_to_context(context_.get(), stream->codecpar) < 0) return;
    context_->thread_count = 1;
    if (avcodec_open2(context_.get(), codec, nullptr) < 0) context_.reset();
    frame_.reset(av_frame_alloc());
  }
  bool decoded() const { return decoded_; }
  // A null packet drains the decoder at the end.
  void Feed(const AVPacket* packet) {
    if (!context_ || !frame_) return;
    if (avcodec_send_packet(context_.get(), packet) < 0 && packet) return;
    while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
      decoded_ = true;
      av_frame_unref(frame_.get());
    }
  }

 private:
  std::unique_ptr<AVCodecContext, CodecDeleter> context_;
  std::unique_ptr<AVFrame, FrameDeleter> frame_;
  bool decoded_ = false;
};

std::string CodecShort(AVCodecID id) {
  const AVCodecDescriptor* d = avcodec_descriptor_get(id);
  return d ? d->name : "unknown";
}
std::string CodecLong(AVCodecID id) {
  const AVCodecDescriptor* d = avcodec_descriptor_get(id);
  return d && d->long_name ? d->long_name : CodecShort(id);
}

struct Timed {
  double at;
  long long bytes;
};

// The most bytes that fall in any window of one second, and where it begins.
void PeakWindow(std::vector<Timed> packets, double scale, ClipFacts& f) {
  std::stable_sort(packets.begin(), packets.end(),
                   [](const Timed& a, const Timed& b) { return a.at < b.at; });
  long long sum = 0, best = 0;
  double bestAt = 0;
  std::size_t first = 0;
  for (std::size_t last = 0; last < packets.size(); ++last) {
    sum += packets[last].bytes;
    while (packets[last].at - packets[first].at >= 1.0) sum -= packets[first++].bytes;
    if (sum > best) {
      best = sum;
      bestAt = packets[first].at;
    }
  }
  f.peakRate = double(best) * scale;
  f.peakAt = bestAt;
}

}  // namespace

bool LooksLikeClip(std::string_view head) {
  Quiet();
  std::vector<std::uint8_t> buffer(head.size() + AVPROBE_PADDING_SIZE, 0);
  std::memcpy(buffer.data(), head.data(), head.size());
  AVProbeData probe = {};
  probe.filename = "";
  probe.buf = buffer.data();
  probe.buf_size = int(head.size());
  int score = 0;
  const AVInputFormat* format = av_probe_input_format3(&probe, 1, &score);
  return format && score > AVPROBE_SCORE_RETRY && !StillOrText(format->name);
}

namespace {

// The clip opened from memory, or why not.
struct OpenClip {
  std::unique_ptr<AVIOContext, IoDeleter> io;
  std::unique_ptr<AVFormatContext, InputDeleter> input;
};

bool Open(Memory& memory, const std::string& name, OpenClip& clip, ClipFacts& f) {
  constexpr int kBuffer = 1 << 15;
  auto* ioBuffer = static_cast<std::uint8_t*>(av_malloc(kBuffer));
  if (!ioBuffer) return f.problem = "out of memory", false;
  clip.io.reset(avio_alloc_context(ioBuffer, kBuffer, 0, &memory, ReadMemory, nullptr, SeekMemory));
  if (!clip.io) {
    av_free(ioBuffer);
    return f.problem = "out of memory", false;
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return f.problem = "out of memory", false;
  raw->pb = clip.io.get();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_open_input(&raw, name.c_str(), nullptr, nullptr) < 0)
    return f.problem = "FFmpeg does not know it as audio or video", false;
  clip.input.reset(raw);
  f.recognised = true;
  f.container = raw->iformat->name;
  f.containerName = raw->iformat->long_name ? raw->iformat->long_name : f.container;
  // One demuxer reads MPEG-1 system streams and MPEG-2 program streams alike: its name says
  // the latter, the streams in it say which.
  if (f.container == "mpeg") f.containerName = "MPEG system stream";
  if (avformat_find_stream_info(raw, nullptr) < 0)
    return f.problem = "its streams cannot be read", false;
  return true;
}

StreamFacts Describe(AVFormatContext* input, const AVStream* st) {
  const AVCodecParameters* p = st->codecpar;
  StreamFacts s;
  s.kind = p->codec_type == AVMEDIA_TYPE_VIDEO   ? StreamFacts::Video
           : p->codec_type == AVMEDIA_TYPE_AUDIO ? StreamFacts::Audio
                                                 : StreamFacts::Other;
  // A cover picture beside a sound track is no video.
  if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) s.kind = StreamFacts::Other;
  s.codec = CodecShort(p->codec_id);
  s.codecName = CodecLong(p->codec_id);
  s.width = p->width;
  s.height = p->height;
  const AVRational rate = av_guess_frame_rate(input, const_cast<AVStream*>(st), nullptr);
  if (s.kind == StreamFacts::Video && rate.num > 0 && rate.den > 0) s.frameRate = av_q2d(rate);
  s.sampleRate = p->sample_rate;
  s.channels = p->ch_layout.nb_channels;
  s.bitRate = p->bit_rate;
  return s;
}

// Every packet of the clip, read once: times, sizes, key frames, decoding.
class PacketWalk {
 public:
  PacketWalk(AVFormatContext* input, ClipFacts& f, double& now) : input_(input), f_(f), now_(now) {
    const unsigned count = input->nb_streams;
    decoders_.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      f.streams.push_back(Describe(input, input->streams[i]));
      if (f.streams.back().kind == StreamFacts::Video && video_ < 0) video_ = int(i);
      decoders_.emplace_back(input->streams[i]);
    }
    last_.assign(count, 0.0);
    end_.assign(count, 0.0);
    frames_.assign(count, 0);
    origin_ = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
  }

  void Run() {
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    for (;;) {
      const int got = av_read_frame(input_, packet.get());
      if (got < 0) {
        if (got != AVERROR_EOF) f_.truncated = true;
        break;
      }
      if (unsigned(packet->stream_index) < input_->nb_streams) Take(*packet);
      av_packet_unref(packet.get());
    }
    FinishStreams();
    FinishTimes();
  }

 private:
  double Seconds(std::int64_t ts, const AVStream* st) const {
    return double(ts) * av_q2d(st->time_base) - double(origin_) / AV_TIME_BASE;
  }

  void Take(AVPacket& packet) {
    const unsigned si = unsigned(packet.stream_index);
    const AVStream* st = input_->streams[si];
    const int64_t ts = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    // Decoding times may begin a little before the presentation's start.
    const double at = ts != AV_NOPTS_VALUE ? std::max(0.0, Seconds(ts, st)) : last_[si];
    last_[si] = at;
    now_ = at;
    // The clip lasts until its last picture or sound has been shown for its time.
    const double length = packet.duration > 0 ? packet.duration * av_q2d(st->time_base) : 0;
    const double shown = packet.pts != AV_NOPTS_VALUE ? Seconds(packet.pts, st) : at;
    end_[si] = std::max(end_[si], shown + length);
    packets_.push_back({at, packet.size});
    packetBytes_ += packet.size;
    ++frames_[si];
    decoders_[si].Feed(&packet);
    if (int(si) == video_) KeyFrame(packet.flags & AV_PKT_FLAG_KEY, at);
  }

  void KeyFrame(bool key, double at) {
    StreamFacts& v = f_.streams[unsigned(video_)];
    if (key || sinceKey_ < 0) {
      if (sinceKey_ > v.largestKeyInterval) v.largestKeyInterval = int(sinceKey_);
      v.largestKeySeconds = std::max(v.largestKeySeconds, at - keyAt_);
      if (key) ++v.keyFrames;
      sinceKey_ = 0;
      keyAt_ = at;
    }
    ++sinceKey_;
    lastVideoAt_ = at;
  }

  void FinishStreams() {
    for (unsigned i = 0; i < f_.streams.size(); ++i) {
      decoders_[i].Feed(nullptr);  // drains a decoder that holds its first frame back
      StreamFacts& s = f_.streams[i];
      s.frames = frames_[i];
      // Reordered pictures leave the last ones without a time: count the frames instead.
      if (s.kind == StreamFacts::Video && s.frameRate > 0)
        end_[i] = std::max(end_[i], double(frames_[i]) / s.frameRate);
      s.decodes = decoders_[i].decoded();
      // A video header's own count says how many pictures the file should hold. An audio
      // stream's counts what its container counts (an AVI's PCM, samples), not packets.
      if (s.kind == StreamFacts::Video && input_->streams[i]->nb_frames > 0 &&
          frames_[i] < input_->streams[i]->nb_frames)
        f_.truncated = true;
    }
    if (video_ >= 0 && sinceKey_ > 0) {
      // The last key frame runs to the clip's end: a seek there lands on it too.
      StreamFacts& v = f_.streams[unsigned(video_)];
      if (sinceKey_ > v.largestKeyInterval) v.largestKeyInterval = int(sinceKey_);
      const double frameTime = v.frameRate > 0 ? 1.0 / v.frameRate : 0;
      v.largestKeySeconds = std::max(v.largestKeySeconds, lastVideoAt_ + frameTime - keyAt_);
      if (v.frameRate > 0)
        v.largestKeySeconds = std::max(v.largestKeySeconds, v.largestKeyInterval / v.frameRate);
    }
  }

  void FinishTimes() {
    double longest = 0;
    for (double e : end_) longest = std::max(longest, e);
    // A raw stream's duration is guessed from its bit rate: the packets' own times know better.
    f_.duration = std::max(
        input_->duration != AV_NOPTS_VALUE ? double(input_->duration) / AV_TIME_BASE : 0.0, longest);
    if (f_.duration > 0) f_.meanRate = double(f_.bytes) / f_.duration;
    // The container's own bytes (headers, padding) are read from the drive too: each packet
    // carries its share of them.
    PeakWindow(std::move(packets_), packetBytes_ > 0 ? double(f_.bytes) / double(packetBytes_) : 1.0, f_);
  }

  AVFormatContext* input_;
  ClipFacts& f_;
  double& now_;
  std::vector<StreamDecoder> decoders_;
  int video_ = -1;
  int64_t origin_ = 0;
  std::vector<Timed> packets_;
  std::vector<double> last_, end_;
  std::vector<long long> frames_;
  long long packetBytes_ = 0;
  long long sinceKey_ = -1;  // frames since the video's last key frame; -1 before the first
  double keyAt_ = 0, lastVideoAt_ = 0;
};

// Why nothing of the clip plays: no stream of sound or picture, or none that decodes.
std::string NothingPlays(const ClipFacts& f) {
  bool anyStream = false, anyDecodes = false;
  for (const StreamFacts& s : f.streams) {
    if (s.kind == StreamFacts::Other) continue;
    anyStream = true;
    anyDecodes = anyDecodes || s.decodes;
  }
  if (!anyStream) return "it holds neither audio nor video";
  return anyDecodes ? std::string() : "none of its streams decodes";
}

}  // namespace

ClipFacts ProbeClip(std::string_view bytes, const std::string& name) {
  Quiet();
  ClipFacts f;
  f.bytes = (long long)bytes.size();
  Memory memory{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  double now = 0;
  Damage seen;
  seen.now = &now;
  struct Watch {
    explicit Watch(Damage* d) { damage = d; }
    ~Watch() { damage = nullptr; }
  } watch(&seen);
  OpenClip clip;
  if (!Open(memory, name, clip, f)) return f;
  PacketWalk(clip.input.get(), f, now).Run();
  f.damageReports = seen.reports;
  f.damagedAt = seen.at;
  f.problem = NothingPlays(f);
  return f;
}

}  // namespace kx::check
