// VideoPlayer: transport, timing, volume and the end of the media.
#include "video_player.h"

#include "dshow_ids.h"
#include "volume_scale.h"

namespace kx::engine {

void VideoPlayer::Play() {
  if ((state_ != Stopped && state_ != Paused) || !mediaControl_) return;
  lastResult_ = mediaControl_->Run();
  SetVisible(1);  // also when Run failed: the first frame may still show
  if (SUCCEEDED(lastResult_)) state_ = Playing;
}

void VideoPlayer::Pause() {
  if ((state_ != Stopped && state_ != Playing) || !mediaControl_) return;
  lastResult_ = mediaControl_->Pause();
  if (SUCCEEDED(lastResult_)) state_ = Paused;
}

void VideoPlayer::SetRate(double newRate) {
  if (!mediaPosition_) return;
  mediaPosition_->put_Rate(newRate);
  mediaPosition_->get_Rate(&rate_);  // what DirectShow accepted
}

void VideoPlayer::RecordRate(double newRate) { rate_ = newRate; }

void VideoPlayer::SetPosition(double seconds) {
  if (mediaPosition_) mediaPosition_->put_CurrentPosition(seconds);
}

double VideoPlayer::GetPosition() {
  REFTIME position = 0.0;
  if (mediaPosition_) mediaPosition_->get_CurrentPosition(&position);
  return position;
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
      // The graph keeps running after the end, so the rewind alone restarts playback.
      SetPosition(0.0);
      Play();
    } else {
      Pause();
      SetPosition(GetPosition());  // hold the last frame
    }
    return;  // events behind the end wait for the next poll
  }
}

}  // namespace kx::engine
