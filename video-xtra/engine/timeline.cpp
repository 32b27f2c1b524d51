#include "timeline.h"

#include <cmath>

namespace kx::engine {

void Timeline::Open(double firstStamp, double frameSeconds, double duration, bool toLastFrame) {
  firstStamp_ = firstStamp > 0.0 ? firstStamp : 0.0;
  frameSeconds_ = frameSeconds > 0.0 ? frameSeconds : 0.0;
  duration_ = duration > 0.0 ? duration : 0.0;
  segmentStart_ = 0.0;
  sought_ = false;
  toLastFrame_ = toLastFrame;
}

void Timeline::Sought(double target) {
  segmentStart_ = target > 0.0 ? target : 0.0;
  sought_ = target > 0.0;
}

double Timeline::Base() const {
  if (!sought_) return firstStamp_;
  return firstStamp_ > frameSeconds_ ? firstStamp_ - frameSeconds_ : 0.0;
}

bool Timeline::HoldsFrame(double stamp) const {
  if (offsetStamps() && stamp <= 0.0) return false;
  // The last frame may start up to a frame after the duration the splitter estimates.
  return !(duration_ > 0.0 && segmentStart_ + stamp - Base() > duration_ + 2 * frameSeconds());
}

double Timeline::MediaTime(double stamp) const {
  const double seconds = segmentStart_ + stamp - Base();
  return seconds < 0.0 ? 0.0 : seconds;
}

double Timeline::StampOf(double seconds) const { return seconds - segmentStart_ + Base(); }

double Timeline::EndPosition(double latest) const {
  if (toLastFrame_) return latest > duration_ ? latest : duration_;
  const double last = std::ceil((duration_ - Base()) / frameSeconds()) - 1.0;
  return last > 0.0 ? last * frameSeconds() : 0.0;
}

double Timeline::FrameAt(double seconds) const {
  // A hair's allowance: a target computed as n * frame time may come out just below it.
  const double frame = std::floor(seconds / frameSeconds() + 1e-6);
  return frame > 0.0 ? frame * frameSeconds() : 0.0;
}

bool Timeline::SameFrame(double a, double b) const {
  return std::fabs(a - b) <= frameSeconds() * 1.001;
}

double Timeline::SeekFrom(double target, int attempt) const {
  if (!offsetStamps() || target <= 0.0) return target > 0.0 ? target : 0.0;
  // Measured landings: up to 0.9 s late with key frames 15 to 18 apart, up to 1.8 s with 60.
  constexpr double kLeads[] = {1.0, 2.2, 4.5};
  constexpr int kCount = sizeof kLeads / sizeof kLeads[0];
  const double from = target - kLeads[attempt < kCount ? attempt : kCount - 1];
  // Not the very start but on the last attempt: frames passed from there arrive later than
  // their own stamps, which Wine's decoder answers by dropping on to a later key frame.
  const double floor = attempt + 1 < kCount ? frameSeconds() : 0.0;
  if (target <= floor) return 0.0;
  return from > floor ? from : floor;
}

}  // namespace kx::engine
