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
  constexpr int kBuffer = 1 << 15;
  auto* ioBuffer = static_cast<std::uint8_t*>(av_malloc(kBuffer));
  if (!ioBuffer) {
    f.problem = "out of memory";
    return f;
  }
  std::unique_ptr<AVIOContext, IoDeleter> io(
      avio_alloc_context(ioBuffer, kBuffer, 0, &memory, ReadMemory, nullptr, SeekMemory));
  if (!io) {
    av_free(ioBuffer);
    f.problem = "out of memory";
    return f;
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    f.problem = "out of memory";
    return f;
  }
  raw->pb = io.get();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_open_input(&raw, name.c_str(), nullptr, nullptr) < 0) {
    f.problem = "FFmpeg does not know it as audio or video";
    return f;
  }
  std::unique_ptr<AVFormatContext, InputDeleter> input(raw);
  f.recognised = true;
  f.container = input->iformat->name;
  f.containerName = input->iformat->long_name ? input->iformat->long_name : f.container;
  // One demuxer reads MPEG-1 system streams and MPEG-2 program streams alike: its name says
  // the latter, the streams in it say which.
  if (f.container == "mpeg") f.containerName = "MPEG system stream";
  if (avformat_find_stream_info(input.get(), nullptr) < 0) {
    f.problem = "its streams cannot be read";
    return f;
  }

  const unsigned count = input->nb_streams;
  std::vector<StreamDecoder> decoders;
  decoders.reserve(count);
  int video = -1;
  for (unsigned i = 0; i < count; ++i) {
    const AVStream* st = input->streams[i];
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
    const AVRational rate = av_guess_frame_rate(input.get(), input->streams[i], nullptr);
    if (s.kind == StreamFacts::Video && rate.num > 0 && rate.den > 0) s.frameRate = av_q2d(rate);
    s.sampleRate = p->sample_rate;
    s.channels = p->ch_layout.nb_channels;
    s.bitRate = p->bit_rate;
    if (s.kind == StreamFacts::Video && video < 0) video = int(i);
    f.streams.push_back(s);
    decoders.emplace_back(st);
  }

  const int64_t origin = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
  std::vector<Timed> packets;
  std::vector<double> last(count, 0.0), end(count, 0.0);
  std::vector<long long> frames(count, 0);
  long long packetBytes = 0;
  long long sinceKey = -1;  // frames since the video's last key frame; -1 before the first
  double keyAt = 0, lastVideoAt = 0;
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  bool readError = false;
  for (;;) {
    const int got = av_read_frame(input.get(), packet.get());
    if (got < 0) {
      readError = got != AVERROR_EOF;
      break;
    }
    const unsigned si = unsigned(packet->stream_index);
    if (si < count) {
      const AVStream* st = input->streams[si];
      const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      double at = last[si];
      // Decoding times may begin a little before the presentation's start.
      if (ts != AV_NOPTS_VALUE)
        at = std::max(0.0, double(ts) * av_q2d(st->time_base) - double(origin) / AV_TIME_BASE);
      last[si] = at;
      now = at;
      // The clip lasts until its last picture or sound has been shown for its time.
      const double length = packet->duration > 0 ? packet->duration * av_q2d(st->time_base) : 0;
      const double shown =
          packet->pts != AV_NOPTS_VALUE
              ? double(packet->pts) * av_q2d(st->time_base) - double(origin) / AV_TIME_BASE
              : at;
      end[si] = std::max(end[si], shown + length);
      packets.push_back({at, packet->size});
      packetBytes += packet->size;
      ++frames[si];
      decoders[si].Feed(packet.get());
      if (int(si) == video) {
        StreamFacts& v = f.streams[si];
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        if (key || sinceKey < 0) {
          if (sinceKey > v.largestKeyInterval) v.largestKeyInterval = int(sinceKey);
          v.largestKeySeconds = std::max(v.largestKeySeconds, at - keyAt);
          if (key) ++v.keyFrames;
          sinceKey = 0;
          keyAt = at;
        }
        ++sinceKey;
        lastVideoAt = at;
      }
    }
    av_packet_unref(packet.get());
  }
  for (unsigned i = 0; i < count; ++i) {
    decoders[i].Feed(nullptr);  // drains a decoder that holds its first frame back
    StreamFacts& s = f.streams[i];
    s.frames = frames[i];
    // Reordered pictures leave the last ones without a time: count the frames instead.
    if (s.kind == StreamFacts::Video && s.frameRate > 0)
      end[i] = std::max(end[i], double(frames[i]) / s.frameRate);
    s.decodes = decoders[i].decoded();
    // The header's own count says how much the file should hold.
    if (input->streams[i]->nb_frames > 0 && frames[i] < input->streams[i]->nb_frames)
      f.truncated = true;
  }
  if (video >= 0 && sinceKey > 0) {
    // The last key frame runs to the clip's end: a seek there lands on it too.
    StreamFacts& v = f.streams[unsigned(video)];
    if (sinceKey > v.largestKeyInterval) v.largestKeyInterval = int(sinceKey);
    const double frameTime = v.frameRate > 0 ? 1.0 / v.frameRate : 0;
    v.largestKeySeconds = std::max(v.largestKeySeconds, lastVideoAt + frameTime - keyAt);
    if (v.frameRate > 0)
      v.largestKeySeconds = std::max(v.largestKeySeconds, v.largestKeyInterval / v.frameRate);
  }
  if (readError) f.truncated = true;
  f.damageReports = seen.reports;
  f.damagedAt = seen.at;

  double longest = 0;
  for (double e : end) longest = std::max(longest, e);
  // A raw stream's duration is guessed from its bit rate: the packets' own times know better.
  f.duration = std::max(
      input->duration != AV_NOPTS_VALUE ? double(input->duration) / AV_TIME_BASE : 0.0, longest);
  if (f.duration > 0) f.meanRate = double(f.bytes) / f.duration;
  // The container's own bytes (headers, padding) are read from the drive too: each packet
  // carries its share of them.
  PeakWindow(std::move(packets), packetBytes > 0 ? double(f.bytes) / double(packetBytes) : 1.0, f);

  bool anyStream = false, anyDecodes = false;
  for (const StreamFacts& s : f.streams) {
    if (s.kind == StreamFacts::Other) continue;
    anyStream = true;
    anyDecodes = anyDecodes || s.decodes;
  }
  if (!anyStream)
    f.problem = "it holds neither audio nor video";
  else if (!anyDecodes)
    f.problem = "none of its streams decodes";
  return f;
}

}  // namespace kx::check
