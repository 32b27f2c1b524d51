// VideoPlayer: transport, timing, volume and the end of the media.
#include "video_player.h"

#include "dshow_ids.h"
#include "volume_scale.h"

void VideoPlayer::Play() {
  if ((state != Stopped && state != Paused) || !mediaControl) return;
  lastResult = mediaControl->Run();
  SetVisible(1);  // also when Run failed: the first frame may still show
  if (SUCCEEDED(lastResult)) state = Playing;
}

void VideoPlayer::Pause() {
  if ((state != Stopped && state != Playing) || !mediaControl) return;
  lastResult = mediaControl->Pause();
  if (SUCCEEDED(lastResult)) state = Paused;
}

void VideoPlayer::SetRate(double newRate) {
  if (!mediaPosition) return;
  mediaPosition->put_Rate(newRate);
  mediaPosition->get_Rate(&rate);  // what DirectShow accepted
}

void VideoPlayer::SetPosition(double seconds) {
  if (mediaPosition) mediaPosition->put_CurrentPosition(seconds);
}

double VideoPlayer::GetPosition() {
  REFTIME position = 0.0;
  if (mediaPosition) mediaPosition->get_CurrentPosition(&position);
  return position;
}

double VideoPlayer::GetDuration() {
  if (mediaPosition) mediaPosition->get_Duration(&duration);
  return duration;
}

double VideoPlayer::GetFrameTime() {
  REFTIME frameTime = 0.0;
  if (basicVideo) basicVideo->get_AvgTimePerFrame(&frameTime);
  return frameTime;
}

void VideoPlayer::SetVolume(int32_t level) {
  if (!basicAudio) return;
  volume = ClampVolumeLevel(level, volumeMax);
  basicAudio->put_Volume(LevelToAttenuation(level, volumeMax));
}

int32_t VideoPlayer::GetVolume() {
  long attenuation = 0;
  // Full volume (0) keeps the cached level: a fresh player then still reports -1.
  if (basicAudio && SUCCEEDED(basicAudio->get_Volume(&attenuation)) && attenuation < 0)
    volume = AttenuationToLevel(attenuation, volumeMax);
  return volume;
}

void VideoPlayer::PollEvents() {
  if (!mediaEventEx) return;
  long code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  // Zero time-out: fails at once when the queue is empty.
  while (SUCCEEDED(mediaEventEx->GetEvent(&code, &param1, &param2, 0))) {
    lastResult = mediaEventEx->FreeEventParams(code, param1, param2);
    if (code != dshow_ids::kEventComplete) continue;
    if (loop) {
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
