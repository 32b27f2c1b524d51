// VideoPlayer::CaptureFrame: a still of the frame on the stage. The player's own basic renderer
// gives exactly that frame while the graph is paused; a second, private graph on the same file,
// set to the player's position, serves where it cannot (a stopped graph, another renderer).
#include <windows.h>
#include <dshow.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "dshow_ids.h"
#include "graph_parts.h"
#include "result_block.h"
#include "scale_bilinear.h"
#include "scoped_win.h"
#include "source_image.h"
#include "video_player.h"

namespace kx::engine {
namespace {

// A GMEM_FIXED block: its handle is its address.
win::UniqueGlobal FixedBlock(SIZE_T bytes) {
  return win::UniqueGlobal(GlobalAlloc(GMEM_FIXED, bytes));
}
uint8_t* Bytes(const win::UniqueGlobal& block) { return static_cast<uint8_t*>(block.get()); }

// Room for an image when the renderer will not tell its size: the native size at 32 bits
// a pixel, behind a header, three masks and a full colour table.
constexpr LONG kImageOverhead = 40 + 3 * 4 + 256 * 4;
constexpr DWORD kPauseTimeoutMs = 2000;

// The renderer's image as it came, with the number of bytes it may occupy.
struct SourceFrame {
  win::UniqueGlobal block;
  size_t reported = 0;
  capture::SourceImage image;
  bool valid = false;
};

// The current image of a graph's renderer, as SourceFrame. A renderer that will not tell the
// size (Wine) gets room for the native size.
SourceFrame TakeImage(IBasicVideo* video, bool rendered) {
  SourceFrame frame;
  if (!video) return frame;
  long size = 0;
  const HRESULT asked = video->GetCurrentImage(&size, nullptr);
  if (asked == E_POINTER && size <= 0) {
    // Refused instead of answered with the size: make room for the native size. Only for a
    // rendered graph: an unconnected renderer may never answer the size reads.
    if (!rendered) return frame;
    long width = 0, height = 0;
    if (FAILED(video->get_VideoWidth(&width)) || FAILED(video->get_VideoHeight(&height)) ||
        width <= 0 || height <= 0)
      return frame;
    const int64_t room = int64_t{4} * width * height + kImageOverhead;
    if (room > 0x7FFFFFFF) return frame;
    size = static_cast<long>(room);
  }
  if (size <= 0) return frame;
  frame.block = FixedBlock(static_cast<SIZE_T>(size));
  if (!frame.block) return frame;
  long filled = size;
  if (video->GetCurrentImage(&filled, reinterpret_cast<long*>(Bytes(frame.block))) != S_OK)
    return frame;
  // Trust no more than the block: a smaller size that comes back narrows it.
  frame.reported = static_cast<size_t>(filled > 0 && filled < size ? filled : size);
  frame.valid = capture::ReadSourceImage(Bytes(frame.block), frame.reported, &frame.image);
  return frame;
}

// A packed image kept by the player (the picture held at the end), as a SourceFrame of its own.
SourceFrame CopyOfPicture(HGLOBAL picture) {
  SourceFrame frame;
  const SIZE_T bytes = GlobalSize(picture);
  if (bytes == 0) return frame;
  frame.block = FixedBlock(bytes);
  if (!frame.block) return frame;
  std::memcpy(Bytes(frame.block), picture, bytes);
  frame.reported = bytes;
  frame.valid = capture::ReadSourceImage(Bytes(frame.block), frame.reported, &frame.image);
  return frame;
}

// A renderer just paused from running may hold no frame for a moment (it let the last one go
// and waits for the next, which it then shows): asked again, within a bound.
constexpr int kImageTries = 25;
// A seek still passing frames to its target: the capture waits for the target's frame. The
// frames past twice the landed stamp play at speed (half a second and more here); a wait cut
// short reads a running renderer, which gives no image, and builds the second graph instead.
constexpr DWORD kPassingCaptureWaitMs = 2000;
constexpr DWORD kImageRetryMs = 10;

// The second graph. Released in this order (video, graph builder, position), after the controls
// this graph alone needs.
class CaptureGraph {
public:
  CaptureGraph(ComFactory& factory, const wchar_t* wideName, double position,
               bool basicRenderer) {
    CreateInto(factory, dshow_ids::kClsidFilterGraph, dshow_ids::kIidGraphBuilder, graph_);
    if (!graph_) return;
    for (const FilterRow& row : kDecoders) AddFilterRow(factory, graph_.get(), row);
    // The basic renderer accepts only RGB, so the decoder has to connect to it in RGB.
    win::ComPtr<IBaseFilter> renderer;
    if (basicRenderer &&
        FAILED(AddFilterRow(factory, graph_.get(), kVideoRenderer, &renderer))) {
      graph_.reset();
      return;
    }
    // A failure shows as no image: a size of 0 from the renderer, or, where the renderer
    // will not tell its size, no guess at it.
    rendered_ = SUCCEEDED(graph_->RenderFile(wideName, nullptr));
    // Left unconnected (a medium without video), the renderer has no image to give, and asked
    // for one it reads the format of the connection it lacks (a crash under Wine): this graph
    // then gives none.
    if (renderer && !AnyPinConnected(renderer.get())) {
      rendered_ = false;
      renderer.reset();
      graph_.reset();
      return;
    }
    renderer.reset();
    // A frame in the stream's last half second exists only when the splitter plays on to it.
    LetPlayToLastFrame(graph_.get());
    graph_.As(dshow_ids::kIidMediaPosition, position_);
    graph_.As(dshow_ids::kIidBasicVideo, video_);
    if (position_) position_->put_CurrentPosition(position);
  }
  CaptureGraph(const CaptureGraph&) = delete;
  CaptureGraph& operator=(const CaptureGraph&) = delete;
  ~CaptureGraph() {
    if (control_) control_->Stop();
    control_.reset();
    window_.reset();
    video_.reset();
    graph_.reset();
    position_.reset();
  }

  // The renderer's current image; asked again after a pause when the graph, never
  // paused, gives none or a blank one.
  SourceFrame TakeFrame() {
    SourceFrame frame = TakeImage();
    if (frame.valid && !capture::IsBlank(Bytes(frame.block), frame.image)) return frame;
    if (!rendered_ || !PauseAndWait()) return frame;
    SourceFrame paused = TakeImage();
    return paused.valid ? std::move(paused) : std::move(frame);
  }

private:
  SourceFrame TakeImage() { return kx::engine::TakeImage(video_.get(), rendered_); }

  // Pauses the second graph, its window kept hidden, and waits a bounded time for the
  // renderer to hold a frame.
  bool PauseAndWait() {
    if (!control_) graph_.As(dshow_ids::kIidMediaControl, control_);
    if (!control_) return false;
    if (!window_) graph_.As(dshow_ids::kIidVideoWindow, window_);
    if (window_) window_->put_AutoShow(OAFALSE);
    if (FAILED(control_->Pause())) return false;
    OAFilterState reached = State_Stopped;
    control_->GetState(kPauseTimeoutMs, &reached);
    return true;
  }

  bool rendered_ = false;
  win::ComPtr<IGraphBuilder> graph_;
  win::ComPtr<IMediaPosition> position_;
  win::ComPtr<IBasicVideo> video_;
  win::ComPtr<IMediaControl> control_;
  win::ComPtr<IVideoWindow> window_;
};

// The frame at `position`. The documented path first: the renderer RenderFile picks. Where its
// layout is not one the conversion reads (the default renderer of some platforms labels RGB rows
// YV12), once more with the basic renderer, which takes RGB; `basicFirst` then remembers that
// for later captures, which go to the basic renderer at once and build one graph instead of two.
SourceFrame TakeSourceFrame(ComFactory& factory, const wchar_t* wideName, double position,
                            bool* basicFirst) {
  if (*basicFirst) {
    CaptureGraph graph(factory, wideName, position, true);
    SourceFrame rgb = graph.TakeFrame();
    if (rgb.valid && capture::IsRgbLayout(rgb.image)) return rgb;
  }
  SourceFrame frame;
  {
    CaptureGraph graph(factory, wideName, position, false);
    frame = graph.TakeFrame();
  }
  if (!frame.valid || capture::IsRgbLayout(frame.image)) return frame;
  if (*basicFirst) return frame;  // the basic renderer was asked already
  CaptureGraph graph(factory, wideName, position, true);
  SourceFrame rgb = graph.TakeFrame();
  if (!rgb.valid) return frame;
  *basicFirst = capture::IsRgbLayout(rgb.image);
  return rgb;
}

}  // namespace

HGLOBAL VideoPlayer::CaptureFrame() {
  int64_t width = settings.captureWidth, height = settings.captureHeight;
  if (!settings.captureSizeSet) {
    width = int64_t{windowRect_.right} - windowRect_.left;
    height = int64_t{windowRect_.bottom} - windowRect_.top;
  }
  capture::ResultLayout layout;
  // A rectangle's width comes from a difference, which may leave 32 bits either way.
  if (width < 0 || height < 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      !capture::ComputeResultLayout(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                    &layout))
    return nullptr;

  char name[sizeof settings.path];
  std::memcpy(name, settings.path, sizeof name - 1);
  name[sizeof name - 1] = '\0';
  wchar_t wideName[kPathLimit];
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wideName, kPathLimit) == 0) wideName[0] = L'\0';

  // The frame on the stage, from the player's own renderer; left invalid where it gives none.
  SourceFrame frame;
  auto takeShownFrame = [this, &frame] {
    if ((state_ != Paused && state_ != Playing) || !basicVideo_ || !mediaControl_ ||
        !BasicRenderer())
      return;
    // The basic renderer gives its image only while paused. A pause of a few milliseconds
    // moves neither the picture nor the position, which the renderer keeps (docs/seeking.md);
    // a seek still passing frames to its target gives the target's.
    FollowPassing(kPassingCaptureWaitMs);
    if (state_ == Playing) {
      // Playing, the renderer window's picture is the frame on the stage at this moment, and
      // taking it keeps the stage moving; the pause below only where the window gives none.
      HoldShownPicture();
      if (heldPicture_) frame = CopyOfPicture(heldPicture_.get());
      heldPicture_.reset();
      if (frame.valid) return;
    }
    const bool resume = state_ == Playing;
    const REFERENCE_TIME pausedAt = resume ? ClockNow() : 0;
    if (resume && FAILED(mediaControl_->Pause())) return;
    // Paused from running, the renderer keeps the frame it holds: the image is there at once,
    // while the graph's change of state may wait for frames still on their way.
    if (!resume) SettleState();
    // After the end no frame comes any more: one look, then the picture kept at the end.
    const int tries = ended_ ? 1 : kImageTries;
    for (int attempt = 0; attempt < tries; ++attempt) {
      frame = TakeImage(basicVideo_.get(), true);
      if (frame.valid) break;
      if (attempt + 1 < tries) Sleep(kImageRetryMs);
    }
    if (!frame.valid && ended_ && heldPicture_) frame = CopyOfPicture(heldPicture_.get());
    if (resume) ResumeAfter(pausedAt);
    // Another layout (a renderer RenderFile picked instead) goes to the second graph.
    if (frame.valid && !capture::IsRgbLayout(frame.image)) frame = SourceFrame();
  };
  takeShownFrame();
  if (!frame.valid)
    frame = TakeSourceFrame(comFactory_, wideName, GetPosition(), &captureBasicFirst_);
  if (!frame.valid) return nullptr;

  win::UniqueGlobal intermediate = FixedBlock(frame.image.intermediateBytes);
  if (!intermediate) return nullptr;
  capture::ConvertToIntermediate(Bytes(frame.block), frame.image, Bytes(intermediate));

  win::UniqueGlobal result = FixedBlock(layout.totalBytes);
  if (!result) return nullptr;
  frame.block.reset();
  capture::WriteResultHeader(Bytes(result), static_cast<int32_t>(width),
                             static_cast<int32_t>(height));
  uint8_t* pixels = Bytes(result) + capture::kResultHeaderBytes;
  std::memset(pixels, 0, layout.totalBytes - capture::kResultHeaderBytes);
  if (!capture::ScaleBilinear24(
          {Bytes(intermediate), frame.image.width, frame.image.height, 3 * frame.image.width},
          {pixels, static_cast<int32_t>(width), static_cast<int32_t>(height), layout.rowBytes},
          productTable_))
    return nullptr;
  return result.release();
}

}  // namespace kx::engine
