// VideoPlayer: transport, timing, volume and the end of the media.
#include "video_player.h"

#include <cmath>

#include "dshow_ids.h"
#include "graph_parts.h"
#include "volume_scale.h"

namespace kx::engine {

void VideoPlayer::Play() {
  if ((state_ != Stopped && state_ != Paused) || !mediaControl_) return;
  ended_ = false;
  heldPicture_.reset();
  // Cued first, the renderer holds its first frame as the graph starts: until it does, its
  // seeking interface answers with the source's position, which is no frame's stamp.
  if (state_ == Stopped && SUCCEEDED(mediaControl_->Pause())) SettleState();
  lastResult_ = mediaControl_->Run();
  SetVisible(1);  // also when Run failed: the first frame may still show
  if (SUCCEEDED(lastResult_)) state_ = Playing;
}

void VideoPlayer::Pause() {
  if ((state_ != Stopped && state_ != Playing) || !mediaControl_) return;
  const bool wasPlaying = state_ == Playing;
  lastResult_ = mediaControl_->Pause();
  if (FAILED(lastResult_)) return;
  state_ = Paused;
  // Until the renderer holds a frame, its seeking interface answers with the source's
  // position, which is no frame's stamp.
  if (wasPlaying)
    WaitForHeldFrame();
  else
    SettleState();
}

void VideoPlayer::SetRate(double newRate) {
  if (!mediaPosition_) return;
  mediaPosition_->put_Rate(newRate);
  mediaPosition_->get_Rate(&rate_);  // what DirectShow accepted
}

void VideoPlayer::RecordRate(double newRate) { rate_ = newRate; }

namespace {

// Longest wait for a graph to finish a change of state it has begun (a pause cues the first
// frame: about 10 ms under Wine here).
constexpr LONG kSettleTimeoutMs = 1000;
// A renderer paused from running still shows the frames already on their way (up to two, over
// about 100 to 300 ms under Wine, measured by reading the stage): the frame is held once its
// stamp stays the same for 100 ms; at most 800 ms.
constexpr DWORD kHeldFramePollMs = 20;
constexpr int kHeldFrameSamePolls = 5;
constexpr int kHeldFramePolls = 40;

}  // namespace

void VideoPlayer::SetPosition(double seconds) {
  if (!mediaPosition_) return;
  const uint32_t was = state_;
  const bool moving = (was == Paused || was == Playing) && mediaControl_;
  // Stopping first is what keeps a graph with sound from hanging in its next Stop under Wine;
  // a stopped graph lands on the same frame as one sought while paused or running.
  if (moving) mediaControl_->Stop();
  mediaPosition_->put_CurrentPosition(seconds);
  segmentStart_ = seconds;
  sought_ = seconds > 0.0;
  ended_ = false;
  heldPicture_.reset();
  if (!moving) return;
  // The renderer holds the new frame before the graph runs on: the stage shows it at once and
  // the position reads it.
  mediaControl_->Pause();
  SettleState();
  if (was == Playing) mediaControl_->Run();
}

double VideoPlayer::GetPosition() {
  REFTIME position = 0.0;
  if (!mediaPosition_) return position;
  mediaPosition_->get_CurrentPosition(&position);
  // A stopped renderer holds no frame; only a paused or running one tells which it shows.
  double shown = 0.0;
  if ((state_ != Paused && state_ != Playing) || !ShownPosition(&shown)) return position;
  // The documented reading where it agrees with the picture (it always does on Windows);
  // otherwise the picture's.
  const double frame = frameSeconds_ > 0.0 ? frameSeconds_ : 0.04;
  return position - shown > frame || shown - position > frame ? shown : position;
}

win::ComPtr<IBaseFilter> VideoPlayer::BasicRenderer() {
  win::ComPtr<IBaseFilter> renderer;
  if (graphBuilder_ && FAILED(graphBuilder_->FindFilterByName(kVideoRenderer.name,
                                                              renderer.put())))
    renderer.reset();
  return renderer;
}

bool VideoPlayer::ShownPosition(double* seconds) {
  win::ComPtr<IBaseFilter> renderer = BasicRenderer();
  win::ComPtr<IMediaSeeking> seeking;
  LONGLONG stamp = 0;  // in 100 ns units, the renderer's default time format
  if (!renderer || FAILED(renderer.As(dshow_ids::kIidMediaSeeking, seeking)) || !seeking ||
      FAILED(seeking->GetCurrentPosition(&stamp)))
    return false;
  // Wine's MPEG splitter stamps frames with the stream's own clock: the first frame carries the
  // stream's start stamp until the first seek, and one frame less after it (measured for every
  // target and start stamp tried; docs/seeking.md). A stamp of 0 on such a stream is a renderer
  // without a frame. Other media (AVI) and Windows stamp from 0.
  if (firstStamp_ > 0.0 && stamp <= 0) return false;
  double base = firstStamp_;
  if (sought_) base = firstStamp_ > frameSeconds_ ? firstStamp_ - frameSeconds_ : 0.0;
  if (ended_ && frameSeconds_ > 0.0) {
    // After the end the renderer holds nothing and answers with the source's position. The
    // stage keeps the last frame whose stamp came before the end: the frames stamped later
    // (by the stream's start stamp) are never shown.
    const double last = std::ceil((duration_ - base) / frameSeconds_) - 1.0;
    *seconds = last > 0.0 ? last * frameSeconds_ : 0.0;
    return true;
  }
  const double shown = segmentStart_ + stamp / 1e7 - base;
  // Past the end: a renderer without a frame answering with the source's position.
  if (duration_ > 0.0 && shown > duration_ + frameSeconds_) return false;
  *seconds = shown < 0.0 ? 0.0 : shown;
  return true;
}

void VideoPlayer::ReadFirstStamp() {
  firstStamp_ = 0.0;
  win::ComPtr<IBaseFilter> renderer = BasicRenderer();
  win::ComPtr<IMediaSeeking> seeking;
  if (!renderer || !mediaControl_ || FAILED(renderer.As(dshow_ids::kIidMediaSeeking, seeking)) ||
      !seeking)
    return;
  // Paused, the renderer would show its window by itself; SetVisible decides that afterwards.
  if (videoWindow_) videoWindow_->put_AutoShow(OAFALSE);
  if (FAILED(mediaControl_->Pause())) return;
  SettleState();
  LONGLONG stamp = 0;
  if (SUCCEEDED(seeking->GetCurrentPosition(&stamp)) && stamp > 0) firstStamp_ = stamp / 1e7;
  mediaControl_->Stop();
}

void VideoPlayer::WaitForHeldFrame() {
  win::ComPtr<IBaseFilter> renderer = BasicRenderer();
  win::ComPtr<IMediaSeeking> seeking;
  if (!renderer || FAILED(renderer.As(dshow_ids::kIidMediaSeeking, seeking)) || !seeking) return;
  LONGLONG last = -1;
  seeking->GetCurrentPosition(&last);
  for (int poll = 0, same = 0; poll < kHeldFramePolls && same < kHeldFrameSamePolls; ++poll) {
    Sleep(kHeldFramePollMs);
    LONGLONG now = -1;
    seeking->GetCurrentPosition(&now);
    same = now == last ? same + 1 : 0;
    last = now;
  }
}

void VideoPlayer::SettleState() {
  OAFilterState reached = State_Stopped;
  if (mediaControl_) mediaControl_->GetState(kSettleTimeoutMs, &reached);
}

double VideoPlayer::GetDuration() {
  if (mediaPosition_) mediaPosition_->get_Duration(&duration_);
  return duration_;
}

double VideoPlayer::GetFrameTime() {
  REFTIME frameTime = 0.0;
  if (basicVideo_) basicVideo_->get_AvgTimePerFrame(&frameTime);
  return frameTime;
}

void VideoPlayer::SetVolume(int32_t level) {
  if (!basicAudio_) return;
  volume_ = ClampVolumeLevel(level, volumeMax_);
  basicAudio_->put_Volume(LevelToAttenuation(level, volumeMax_));
}

int32_t VideoPlayer::GetVolume() {
  long attenuation = 0;
  // Full volume (0) keeps the cached level: a fresh player then still reports -1.
  if (basicAudio_ && SUCCEEDED(basicAudio_->get_Volume(&attenuation)) && attenuation < 0)
    volume_ = AttenuationToLevel(attenuation, volumeMax_);
  return volume_;
}

void VideoPlayer::PollEvents() {
  if (!mediaEventEx_) return;
  long code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  // Zero time-out: fails at once when the queue is empty.
  while (SUCCEEDED(mediaEventEx_->GetEvent(&code, &param1, &param2, 0))) {
    lastResult_ = mediaEventEx_->FreeEventParams(code, param1, param2);
    if (code != dshow_ids::kEventComplete) continue;
    if (settings.loop) {
      // The rewind leaves the running graph running.
      SetPosition(0.0);
      Play();
    } else {
      Pause();
      ended_ = true;
      // The stage keeps the last frame shown and the position reads it; a seek there would
      // land an MPEG stream past its end, on no frame. The renderer lets that frame go with the
      // end of the stream, so its picture is kept for captures. Without the basic renderer, the
      // seek pins the graph's reading, which runs on after the end.
      if (BasicRenderer())
        HoldShownPicture();
      else
        SetPosition(GetPosition());
    }
    return;  // events behind the end wait for the next poll
  }
}

}  // namespace kx::engine
