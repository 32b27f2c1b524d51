#pragma once
// Timeline: which frame of the clip a renderer's time stamp stands for, and back.
//
// Plain arithmetic, no Windows header. Times in seconds. A "stamp" is the time stamp the
// renderer gives the frame it holds (the stream time at which it is due); "media time" is the
// clip's own time, 0 at its first frame, which the position reads and a seek asks for.
//
// Wine's MPEG-1 splitter stamps frames with the stream's own clock: until the first seek, frame
// n is stamped n / rate + first (first: the stream's first presentation stamp, e.g. 0.533 s);
// after a seek to T, the frame at media time t is stamped t - T + first - 1 / rate. AVI, and
// Windows, stamp from 0 (first = 0, no frame less). docs/seeking.md has the measurements.
namespace kx::engine {

class Timeline {
public:
  // A fresh clip: the renderer's stamp of its first frame (0 where unknown or from 0), the
  // frame time (0 where unknown), the duration the graph reads, and whether the graph plays on
  // to the stream's last frame (its splitter told not to stop at the duration).
  void Open(double firstStamp, double frameSeconds, double duration, bool toLastFrame = false);
  // The graph was sought to `target` seconds (0 rewinds to the first rule).
  void Sought(double target);

  double frameSeconds() const { return frameSeconds_ > 0.0 ? frameSeconds_ : kDefaultFrame; }
  double segmentStart() const { return segmentStart_; }
  // Stamps carry the stream's start offset (an MPEG stream under Wine).
  bool offsetStamps() const { return firstStamp_ > 0.0; }

  // Whether a stamp the renderer answers is a frame it holds: an offset stream's stamp of 0,
  // or a media time past the end, is the source's position answered by a renderer without one.
  bool HoldsFrame(double stamp) const;
  // The media time of the frame stamped `stamp` in the current segment, never below 0.
  double MediaTime(double stamp) const;
  // The stamp of the frame at media time `seconds` in the current segment: the stream time at
  // which a graph run shows it.
  double StampOf(double seconds) const;
  // The position at the end of a clip that does not loop, when the renderer holds no frame
  // (`latest`: the media time of the latest frame seen while it played, negative for none).
  // Played on to its last frame: that frame, but never less than the duration, as Windows reads
  // the end (the splitter's duration is within a frame of where the last frame starts).
  // Otherwise (an offset stream that Wine ends when the stream time reaches the duration): the
  // last frame stamped before that moment, the later ones never being shown.
  double EndPosition(double latest) const;
  bool toLastFrame() const { return toLastFrame_; }
  // The media time of the frame that holds `seconds`: frames are shown from their start.
  double FrameAt(double seconds) const;
  // Two media times name the same frame, within one.
  bool SameFrame(double a, double b) const;

  // Where to seek so that the key frame the graph lands on is at or before `target`: Wine's
  // MPEG splitter lands on a key frame after the point asked, up to the clip's key-frame
  // interval later. `attempt` 0, 1, 2...: further back each time, but before the last no
  // nearer the start than one frame; 0 where it would go before that.
  double SeekFrom(double target, int attempt) const;

private:
  static constexpr double kDefaultFrame = 0.04;
  // The stamp of the segment's first frame.
  double Base() const;

  double firstStamp_ = 0.0;
  double frameSeconds_ = 0.0;
  double duration_ = 0.0;
  double segmentStart_ = 0.0;
  bool sought_ = false;
  bool toLastFrame_ = false;
};

}  // namespace kx::engine
