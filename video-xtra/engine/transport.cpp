// VideoPlayer: transport, timing, volume and the end of the media.
#include "video_player.h"

#include <algorithm>
#include <cmath>

#include "dshow_ids.h"
#include "graph_parts.h"
#include "volume_scale.h"

namespace kx::engine {

namespace {

// Longest wait for a graph to finish a change of state it has begun (a pause cues the first
// frame: about 10 ms under Wine here).
constexpr LONG kSettleTimeoutMs = 1000;
// A paused seek passes the frames between the key frame it landed on and its target at once
// (about 9 ms for a second of them under Wine): the seek waits that long at most, then the
// player follows the rest at the next read or idle event.
constexpr DWORD kPassingWaitMs = 30;
constexpr DWORD kPassingPollMs = 1;
// Past that wait, the host's message loop follows the passing this often.
constexpr UINT kPassingTimerMs = 5;
// Paused from running, Wine's renderer lets the frame it held go and shows the next one on its
// way (about 25 ms later here, a frame time with a slow clip): the first position read after the
// pause waits for that frame, 40 ms or one and a half frame times at most.
constexpr DWORD kPauseReadSettleMs = 40;
// Attempts at landing on a key frame at or before a seek's target, each from further back.
constexpr int kLandingAttempts = 3;

}  // namespace

void VideoPlayer::Play() {
  if ((state_ != Stopped && state_ != Paused) || !mediaControl_) return;
  ended_ = false;
  heldPicture_.reset();
  if (state_ == Stopped) {
    Arrive(cueTarget_, true, true);
  } else if (passingTo_ >= 0.0) {
    // Paused right after a seek, still passing to its target: the graph runs; it plays on.
    lastResult_ = S_OK;
  } else {
    passingTo_ = -1.0;
    lastResult_ = RunFromHeld();
  }
  SetVisible(1);  // also when Run failed: the first frame may still show
  if (SUCCEEDED(lastResult_)) state_ = Playing;
}

void VideoPlayer::Pause() {
  if ((state_ != Stopped && state_ != Playing) || !mediaControl_) return;
  if (state_ == Stopped) {
    Arrive(cueTarget_, false, true);
    return;
  }
  if (passingTo_ >= 0.0) {
    // Right after a seek, still passing the frames before its target: held at the target.
    state_ = Paused;
    FollowPassing(kPassingWaitMs);
    return;
  }
  // No wait for the frames still on their way: the position reads the renderer's, which
  // follows them.
  lastResult_ = mediaControl_->Pause();
  if (FAILED(lastResult_)) return;
  state_ = Paused;
  pauseSettling_ = true;
}

void VideoPlayer::SetRate(double newRate) {
  if (!mediaPosition_) return;
  mediaPosition_->put_Rate(newRate);
  mediaPosition_->get_Rate(&rate_);  // what DirectShow accepted
}

void VideoPlayer::RecordRate(double newRate) { rate_ = newRate; }

void VideoPlayer::SetPosition(double seconds) {
  if (!mediaPosition_) return;
  const uint32_t was = state_;
  const bool moving = (was == Paused || was == Playing) && mediaControl_;
  ended_ = false;
  heldPicture_.reset();
  passingTo_ = -1.0;
  latestShown_ = -1.0;
  cueTarget_ = seconds > 0.0 ? seconds : 0.0;
  if (!moving) {
    mediaPosition_->put_CurrentPosition(seconds);
    timeline_.Sought(seconds);
    return;
  }
  // Stopping first is what keeps a graph with sound from hanging in its next Stop under Wine.
  mediaControl_->Stop();
  state_ = Stopped;
  Arrive(cueTarget_, was == Playing, false);
  if (state_ == Stopped) state_ = was;  // a refused pause or run keeps the state reported
}

void VideoPlayer::Arrive(double target, bool play, bool positioned) {
  // Wine's MPEG splitter lands on a key frame after the point asked: seek early enough that
  // the landing is at or before the target (further back at each attempt), then pass the
  // frames before the target unseen by running the graph at the target's stamp. AVI lands
  // exactly, and so does Windows: the first attempt goes to the target itself.
  double landed = -1.0, stamp = 0.0;
  bool held = false;
  for (int attempt = 0; attempt < kLandingAttempts; ++attempt) {
    const double from = timeline_.SeekFrom(target, attempt);
    if (attempt > 0 || !positioned || from != target) {
      if (attempt > 0) mediaControl_->Stop();
      mediaPosition_->put_CurrentPosition(from);
      timeline_.Sought(from);
    }
    lastResult_ = mediaControl_->Pause();
    if (FAILED(lastResult_)) {
      // Refused the cue, the graph may still run.
      if (play && SUCCEEDED(lastResult_ = mediaControl_->Run())) state_ = Playing;
      return;
    }
    SettleState();
    held = HeldStamp(&stamp);
    // Sought past the last key frame, an offset stream lands on no frame: one further back does
    // (its renderer told the first stamp). Otherwise no frame to tell: nothing to pass.
    if (!held && from > 0.0 && attempt + 1 < kLandingAttempts && timeline_.offsetStamps())
      continue;
    if (!held) break;
    landed = timeline_.MediaTime(stamp);
    if (from <= 0.0 || landed <= target + timeline_.frameSeconds() / 2) break;
  }
  state_ = Paused;
  const double frame = timeline_.FrameAt(target);
  const bool early = held && !timeline_.SameFrame(landed, frame) && landed < frame;
  // The frames before the target pass at once when the graph runs at the target's stamp. Wine's
  // decoder takes a frame later than its own stamp for lost and drops on to a later key frame
  // (seen from the start of a stream: frame 2, then 60): no frame may be that late, so the run
  // starts at most just under twice the landed frame's stamp; the rest plays at speed.
  const double passAt = std::min(timeline_.StampOf(frame), 2 * stamp - timeline_.frameSeconds());
  if (play) {
    lastResult_ = early  ? RunAt(passAt)
                  : held ? RunAt(stamp)
                         : mediaControl_->Run();
    if (SUCCEEDED(lastResult_)) state_ = Playing;
    if (early && state_ == Playing) {
      passingTo_ = frame;  // a pause before it holds the target
      FollowPassingLater();
    }
    return;
  }
  if (!early) return;
  if (FAILED(RunAt(passAt))) return;
  passingTo_ = frame;
  FollowPassing(kPassingWaitMs);
  FollowPassingLater();
}

void VideoPlayer::FollowPassingLater() {
  if (passingTo_ >= 0.0 && pointWindow_)
    SetTimer(pointWindow_, reinterpret_cast<UINT_PTR>(this), kPassingTimerMs, &PassingTimerProc);
}

void CALLBACK VideoPlayer::PassingTimerProc(HWND window, UINT, UINT_PTR player, DWORD) {
  auto* self = reinterpret_cast<VideoPlayer*>(player);
  self->FollowPassing(0);
  if (self->passingTo_ < 0.0) KillTimer(window, player);
}

void VideoPlayer::FollowPassing(DWORD waitMs) {
  if (passingTo_ < 0.0 || !mediaControl_) return;
  const DWORD begin = GetTickCount();
  for (;;) {
    double stamp = 0.0;
    const bool held = HeldStamp(&stamp);
    // Frames shown for the same moment land within a frame; an answer past the target is the
    // source's position after the end: nothing more will come. Followed later, the last frames
    // play at speed, and a pause then still shows the one frame on its way: one frame sooner.
    const double ahead = (waitMs == 0 ? 1.5 : 0.5) * timeline_.frameSeconds();
    if (!held || timeline_.MediaTime(stamp) + ahead >= passingTo_) break;
    if (GetTickCount() - begin >= waitMs) return;
    Sleep(kPassingPollMs);
  }
  passingTo_ = -1.0;
  if (state_ == Paused) mediaControl_->Pause();
}

HRESULT VideoPlayer::RunAt(double stamp) {
  REFERENCE_TIME now = 0;
  if (!graph_.ClockNow(&now)) return mediaControl_->Run();
  const REFERENCE_TIME start = now - static_cast<REFERENCE_TIME>(std::llround(stamp * 1e7));
  const HRESULT result = graph_.RunFrom(start);
  if (SUCCEEDED(result)) {
    ranAtStart_ = true;
    runStart_ = start;
  }
  return result;
}

HRESULT VideoPlayer::ResumeAfter(REFERENCE_TIME pausedAt) {
  REFERENCE_TIME now = 0;
  if (!ranAtStart_ || pausedAt == 0 || !graph_.ClockNow(&now)) return RunFromHeld();
  runStart_ += now - pausedAt;
  return graph_.RunFrom(runStart_);
}

REFERENCE_TIME VideoPlayer::ClockNow() {
  REFERENCE_TIME now = 0;
  return graph_.ClockNow(&now) ? now : 0;
}

HRESULT VideoPlayer::RunFromHeld() {
  // A plain Run would wait for the held frame's stamp by the graph's own count, which under
  // Wine includes the stream's start stamp and a seek's landing: the frame would stand still.
  double stamp = 0.0;
  return HeldStamp(&stamp) ? RunAt(stamp) : mediaControl_->Run();
}

double VideoPlayer::GetPosition() {
  REFTIME position = 0.0;
  if (!mediaPosition_) return position;
  FollowPassing(0);
  if (pauseSettling_ && state_ == Paused) SettlePause();
  mediaPosition_->get_CurrentPosition(&position);
  // Run at a start time of the player's, the graph counts from the clock's origin: past the end
  // it reads nothing of the clip.
  if (ranAtStart_ && duration_ > 0.0 && position > duration_) position = duration_;
  // A stopped renderer holds no frame; only a paused or running one tells which it shows.
  double shown = 0.0;
  if ((state_ != Paused && state_ != Playing) || !ShownPosition(&shown)) return position;
  // The documented reading where it agrees with the picture (it always does on Windows);
  // otherwise the picture's.
  return timeline_.SameFrame(position, shown) ? position : shown;
}

void VideoPlayer::SettlePause() {
  pauseSettling_ = false;
  double held = 0.0;
  if (!HeldStamp(&held)) return;
  const DWORD begin = GetTickCount();
  const DWORD frameBound = static_cast<DWORD>(timeline_.frameSeconds() * 1500.0);
  const DWORD bound = frameBound > kPauseReadSettleMs ? frameBound : kPauseReadSettleMs;
  double now = held;
  while (now == held && GetTickCount() - begin < bound) {
    Sleep(kPassingPollMs);
    if (!HeldStamp(&now)) return;
  }
}

win::ComPtr<IBaseFilter> VideoPlayer::BasicRenderer() {
  win::ComPtr<IBaseFilter> renderer;
  if (graphBuilder_ && FAILED(graphBuilder_->FindFilterByName(kVideoRenderer.name,
                                                              renderer.put())))
    renderer.reset();
  return renderer;
}

bool VideoPlayer::HeldStamp(double* stamp) {
  win::ComPtr<IBaseFilter> renderer = BasicRenderer();
  win::ComPtr<IMediaSeeking> seeking;
  LONGLONG units = 0;  // 100 ns, the renderer's default time format
  if (!renderer || FAILED(renderer.As(dshow_ids::kIidMediaSeeking, seeking)) || !seeking ||
      FAILED(seeking->GetCurrentPosition(&units)))
    return false;
  *stamp = units / 1e7;
  return timeline_.HoldsFrame(*stamp);
}

bool VideoPlayer::ShownPosition(double* seconds) {
  double stamp = 0.0;
  const bool held = HeldStamp(&stamp);
  if (ended_ && (timeline_.offsetStamps() || timeline_.toLastFrame())) {
    // After the end the renderer holds nothing and answers with the source's stop.
    *seconds = timeline_.EndPosition(latestShown_);
    return true;
  }
  if (!held) return false;
  *seconds = timeline_.MediaTime(stamp);
  // Forward only: after the end of a stream stamped from 0, the source's stop of 0 reads as the
  // segment's start.
  if (state_ == Playing && *seconds > latestShown_) latestShown_ = *seconds;
  return true;
}

void VideoPlayer::ReadFirstStamp(bool toLastFrame) {
  const double frame = GetFrameTime();
  timeline_.Open(0.0, frame, duration_, toLastFrame);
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
  if (SUCCEEDED(seeking->GetCurrentPosition(&stamp)) && stamp > 0)
    timeline_.Open(stamp / 1e7, frame, duration_, toLastFrame);
  mediaControl_->Stop();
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
  FollowPassing(0);
  // The frame on the stage, for the position at the end: the renderer tells none after it.
  double shown = 0.0;
  if (state_ == Playing && timeline_.toLastFrame()) ShownPosition(&shown);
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
      // land on a key frame before it and pass on again, for a picture already on the stage.
      // The renderer lets that frame go with the end of the stream, so its picture is kept for
      // captures. Without the basic renderer, the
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
