// CaptureFrame against a recording fake of the second graph: which calls it makes on the
// platform's documented path and on each of the fallbacks, what it does with renderer
// data that does not hold together, and that every reference it took is given back.
#include <windows.h>
#include <dshow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "com_doubles.h"
#include "dshow_ids.h"
#include "fake_graph.h"
#include "video_player.h"

namespace kx::engine {
namespace {

// An object that answers no other interface and only counts its references; it is never
// deleted, so its count can be checked after the capture let go of it. Every method it does not
// record answers E_NOTIMPL from its stub base.
template <typename Stub>
struct Counted : Stub {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  LONG refs = 0;
};

// What one fake graph's renderer does.
struct Renderer {
  HRESULT renderResult = S_OK;
  HRESULT sizeAnswer = S_OK;        // GetCurrentImage with a null buffer
  bool answerSize = true;           // it writes the image's size then
  HRESULT imageAnswer = S_OK;       // GetCurrentImage with a buffer
  std::vector<uint8_t> unpaused;    // image before any pause
  std::vector<uint8_t> paused;      // image once paused
  LONG width = 2, height = 2;
};

struct Graph;

struct Position : Counted<test::IMediaPositionStub> {
  Graph* graph;
  explicit Position(Graph* g) : graph(g) {}
  HRESULT STDMETHODCALLTYPE put_CurrentPosition(REFTIME) override;
};

struct Control : Counted<test::IMediaControlStub> {
  Graph* graph;
  explicit Control(Graph* g) : graph(g) {}
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE GetState(LONG, OAFilterState*) override;
};

struct Video : Counted<test::IBasicVideoStub> {
  Graph* graph;
  explicit Video(Graph* g) : graph(g) {}
  HRESULT STDMETHODCALLTYPE get_VideoWidth(LONG* value) override;
  HRESULT STDMETHODCALLTYPE get_VideoHeight(LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetCurrentImage(LONG* size, LONG* image) override;
};

struct Graph : Counted<test::IGraphBuilderStub> {
  Renderer renderer;
  std::vector<std::string>& calls;
  bool isPaused = false;
  Position position{this};
  Control control{this};
  Video video{this};
  Graph(const Renderer& r, std::vector<std::string>& log) : renderer(r), calls(log) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    IUnknown* part = nullptr;
    if (iid == dshow_ids::kIidMediaPosition) part = &position;
    else if (iid == dshow_ids::kIidBasicVideo) part = &video;
    else if (iid == dshow_ids::kIidMediaControl) part = &control;
    *out = part;
    if (!part) return E_NOINTERFACE;
    part->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter*, LPCWSTR name) override {
    std::string n;
    for (; name && *name; ++name) n += static_cast<char>(*name);
    calls.push_back("AddFilter " + n);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR, LPCWSTR) override {
    calls.push_back("RenderFile");
    return renderer.renderResult;
  }
  bool AllReleased() const {
    return refs == 0 && position.refs == 0 && control.refs == 0 && video.refs == 0;
  }
};

HRESULT Position::put_CurrentPosition(REFTIME t) {
  graph->calls.push_back("put_CurrentPosition " + std::to_string(int(t * 1000)) + " ms");
  return S_OK;
}
HRESULT Control::Pause() {
  graph->calls.push_back("Pause");
  graph->isPaused = true;
  return S_FALSE;  // the transition completes later
}
HRESULT Control::Stop() {
  graph->calls.push_back("Stop");
  return S_OK;
}
HRESULT Control::GetState(LONG timeout, OAFilterState* state) {
  graph->calls.push_back("GetState " + std::to_string(timeout));
  *state = State_Paused;
  return S_OK;
}
HRESULT Video::get_VideoWidth(LONG* value) {
  graph->calls.push_back("get_VideoWidth");
  *value = graph->renderer.width;
  return S_OK;
}
HRESULT Video::get_VideoHeight(LONG* value) {
  *value = graph->renderer.height;
  return S_OK;
}
HRESULT Video::GetCurrentImage(LONG* size, LONG* image) {
  const Renderer& r = graph->renderer;
  const std::vector<uint8_t>& bytes = graph->isPaused ? r.paused : r.unpaused;
  if (!image) {
    graph->calls.push_back("GetCurrentImage null");
    if (r.answerSize) *size = static_cast<LONG>(bytes.size());
    return r.sizeAnswer;
  }
  graph->calls.push_back("GetCurrentImage " + std::to_string(*size));
  if (bytes.empty()) return E_UNEXPECTED;
  if (*size < static_cast<LONG>(bytes.size())) return E_OUTOFMEMORY;
  std::memcpy(image, bytes.data(), bytes.size());
  return r.imageAnswer;
}

// An object that only needs to be counted and given back: the filters the capture adds. The
// basic renderer lists its one pin, connected or not (a medium without video leaves it so).
struct Filter : Counted<test::IBaseFilterStub> {
  bool listsPins = false, connected = true;
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** out) override {
    *out = listsPins ? new fake::PinList(connected) : nullptr;
    return *out ? S_OK : E_NOTIMPL;
  }
};

class Factory : public ComFactory {
public:
  std::vector<std::string> calls;
  std::deque<Renderer> renderers;  // one a graph, in order
  std::deque<Graph> graphs;
  std::deque<Filter> filters;
  bool rendererConnected = true;  // the pin of each basic renderer made from now on

  HRESULT CreateInstance(REFCLSID clsid, REFIID, void** out) override {
    if (clsid == dshow_ids::kClsidFilterGraph) {
      calls.push_back("create graph");
      if (renderers.empty()) return *out = nullptr, REGDB_E_CLASSNOTREG;
      graphs.emplace_back(renderers.front(), calls);
      renderers.pop_front();
      graphs.back().refs = 1;
      *out = static_cast<IGraphBuilder*>(&graphs.back());
      return S_OK;
    }
    calls.push_back(clsid == dshow_ids::kClsidVideoRenderer ? "create Video Renderer"
                                                            : "create decoder");
    filters.emplace_back();
    filters.back().refs = 1;
    if (clsid == dshow_ids::kClsidVideoRenderer) {
      filters.back().listsPins = true;
      filters.back().connected = rendererConnected;
    }
    *out = static_cast<IBaseFilter*>(&filters.back());
    return S_OK;
  }
  bool AllReleased() const {
    for (const Graph& g : graphs)
      if (!g.AllReleased()) return false;
    for (const Filter& f : filters)
      if (f.refs != 0) return false;
    return true;
  }
  bool Called(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

constexpr uint32_t kYV12 = 0x32315659;

// A packed 32-bit image of width x height pixels, all of one colour (blue, green, red).
std::vector<uint8_t> Image(LONG width, LONG height, uint32_t bgr, uint32_t compression = 0,
                           uint16_t bits = 32) {
  std::vector<uint8_t> b(40 + 4 * size_t(width) * size_t(std::abs(height)));
  auto put = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put(0, 40);
  put(4, uint32_t(width));
  put(8, uint32_t(height));
  b[12] = 1;
  b[14] = uint8_t(bits);
  put(16, compression);
  for (size_t p = 40; p < b.size(); p += 4) put(p, bgr);
  return b;
}

class CaptureFrameFake : public ::testing::Test {
protected:
  Factory factory;
  std::unique_ptr<VideoPlayer> player;
  void SetUp() override { NewPlayer(); }
  // A player that has not captured yet, asking for 2 x 2 frames.
  void NewPlayer() {
    player = std::make_unique<VideoPlayer>(factory);
    std::strcpy(player->settings.path, "clip.mpg");
    player->settings.captureSizeSet = 1;
    player->settings.captureWidth = 2;
    player->settings.captureHeight = 2;
  }
  // The first pixel of a result, as 0xRRGGBB; -1 without a result.
  int64_t Capture() {
    HGLOBAL block = player->CaptureFrame();
    if (!block) return -1;
    const uint8_t* p = static_cast<const uint8_t*>(block) + 40;
    const int64_t colour = p[0] | p[1] << 8 | p[2] << 16;
    GlobalFree(block);
    return colour;
  }
};

TEST_F(CaptureFrameFake, DocumentedPathAsksTheSizeThenTheImageAndNothingMore) {
  Renderer r;
  r.unpaused = Image(2, 2, 0x102030);
  factory.renderers = {r};
  EXPECT_EQ(Capture(), 0x102030);
  const std::vector<std::string> want = {
      "create graph", "create decoder", "AddFilter Mpeg video decoder", "create decoder",
      "AddFilter Mpeg audio decoder", "RenderFile", "put_CurrentPosition 0 ms",
      "GetCurrentImage null", "GetCurrentImage 56"};
  EXPECT_EQ(factory.calls, want);
  EXPECT_TRUE(factory.AllReleased());
}

// Each fallback steps in only where the documented path gives no usable image.
TEST_F(CaptureFrameFake, Fallbacks) {
  const auto rgb = Image(2, 2, 0x405060), blank = Image(2, 2, 0), yv12 = Image(2, 2, 0x777777, kYV12);
  struct Case {
    const char* what;
    std::vector<Renderer> graphs;
    int64_t colour;                   // -1: no image
    std::vector<std::string> called;  // among the calls
    std::vector<std::string> notCalled;
  };
  Renderer refused;  // the size query is refused: room for 2 x 2 at 32 bits is made
  refused.sizeAnswer = E_POINTER;
  refused.answerSize = false;
  refused.unpaused = rgb;
  Renderer blankUntilPaused;
  blankUntilPaused.unpaused = blank;
  blankUntilPaused.paused = rgb;
  Renderer failsUntilPaused = refused;  // a renderer that needs a paused graph
  failsUntilPaused.unpaused.clear();
  failsUntilPaused.paused = rgb;
  Renderer relabelled;
  relabelled.unpaused = yv12;
  Renderer renderFailed = refused;
  renderFailed.renderResult = VFW_E_NOT_FOUND;
  renderFailed.unpaused.clear();
  Renderer lyingHeader;  // says 3 rows, holds 2
  lyingHeader.unpaused = rgb;
  lyingHeader.unpaused[8] = 3;
  Renderer qualified;  // success, but not plain success
  qualified.unpaused = rgb;
  qualified.imageAnswer = S_FALSE;
  Renderer emptySize;
  emptySize.unpaused.clear();
  const Case cases[] = {
      {"size refused", {refused}, 0x405060, {"GetCurrentImage 1092", "get_VideoWidth"}, {"Pause"}},
      {"blank until paused", {blankUntilPaused}, 0x405060, {"Pause", "GetState 2000", "Stop"}, {}},
      {"image refused until paused", {failsUntilPaused}, 0x405060, {"Pause", "GetState 2000"}, {}},
      {"default renderer labels its rows YV12", {relabelled, blankUntilPaused}, 0x405060,
       {"create Video Renderer", "AddFilter Video Renderer"}, {}},
      {"no second graph to be had: the first image stands", {relabelled}, 0x777777, {}, {}},
      {"render failed and size refused", {renderFailed}, -1, {}, {"get_VideoWidth", "Pause"}},
      {"header claims rows the block lacks", {lyingHeader}, -1, {}, {}},
      {"image answered with S_FALSE", {qualified}, -1, {}, {}},
      {"size 0", {emptySize}, -1, {"GetCurrentImage null"}, {"GetCurrentImage 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewPlayer();
    factory.calls.clear();
    factory.renderers.assign(c.graphs.begin(), c.graphs.end());
    EXPECT_EQ(Capture(), c.colour);
    for (const std::string& call : c.called) EXPECT_TRUE(factory.Called(call)) << call;
    for (const std::string& call : c.notCalled) EXPECT_FALSE(factory.Called(call)) << call;
    EXPECT_TRUE(factory.AllReleased());
  }
}

// Once the picked renderer gave an image the conversion cannot read and the basic renderer a good
// one, later captures build the basic renderer's graph only; should it give nothing, the
// documented path still follows.
TEST_F(CaptureFrameFake, LaterCapturesGoToTheBasicRendererAtOnce) {
  Renderer relabelled;
  relabelled.unpaused = Image(2, 2, 0x777777, kYV12);
  Renderer rgb;
  rgb.unpaused = Image(2, 2, 0x405060);
  Renderer nothing;  // size 0
  const auto graphsMade = [this] {
    return std::count(factory.calls.begin(), factory.calls.end(), "create graph");
  };
  struct Step {
    const char* what;
    std::vector<Renderer> graphs;
    int64_t colour;
    long graphsMade;
  } steps[] = {
      {"first capture: both graphs", {relabelled, rgb}, 0x405060, 2},
      {"then the basic renderer alone", {rgb}, 0x405060, 1},
      {"and again", {rgb}, 0x405060, 1},
      {"the basic renderer gives nothing: the picked one", {nothing, rgb}, 0x405060, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    factory.calls.clear();
    factory.renderers.assign(step.graphs.begin(), step.graphs.end());
    EXPECT_EQ(Capture(), step.colour);
    EXPECT_EQ(graphsMade(), step.graphsMade);
    EXPECT_TRUE(factory.AllReleased());
  }
  // The basic renderer's graph is the first one made now.
  factory.calls.clear();
  factory.renderers = {rgb};
  Capture();
  ASSERT_GE(factory.calls.size(), 7u);
  EXPECT_EQ(factory.calls[5], "create Video Renderer");
  EXPECT_EQ(factory.calls[7], "RenderFile");
}

// A medium without video after one that sent captures to the basic renderer: the renderer the
// capture graph adds stays unconnected, and is never asked for an image (under Wine that reads
// the format of a connection it lacks, and crashes). The documented path then has none either.
TEST_F(CaptureFrameFake, AnUnconnectedBasicRendererIsNeverAskedForAnImage) {
  Renderer relabelled;
  relabelled.unpaused = Image(2, 2, 0x777777, kYV12);
  Renderer rgb;
  rgb.unpaused = Image(2, 2, 0x405060);
  factory.renderers = {relabelled, rgb};
  ASSERT_EQ(Capture(), 0x405060);  // later captures go to the basic renderer first

  Renderer soundOnly;  // RenderFile renders the sound; no image of any size
  factory.calls.clear();
  factory.rendererConnected = false;
  factory.renderers = {soundOnly, soundOnly};
  EXPECT_EQ(Capture(), -1);
  const std::vector<std::string> want = {
      // the basic renderer's graph, dropped once its renderer is seen unconnected
      "create graph", "create decoder", "AddFilter Mpeg video decoder", "create decoder",
      "AddFilter Mpeg audio decoder", "create Video Renderer", "AddFilter Video Renderer",
      "RenderFile",
      // the documented path: no renderer that takes video, no image, paused or not
      "create graph", "create decoder", "AddFilter Mpeg video decoder", "create decoder",
      "AddFilter Mpeg audio decoder", "RenderFile", "put_CurrentPosition 0 ms",
      "GetCurrentImage null", "Pause", "GetState 2000", "GetCurrentImage null", "Stop"};
  EXPECT_EQ(factory.calls, want);
  EXPECT_TRUE(factory.AllReleased());
}

TEST_F(CaptureFrameFake, DestinationSizes) {
  struct Case { int32_t sizeSet, w, h; RECT rect; bool image; SIZE_T bytes; } cases[] = {
      {1, 5, 2, {}, true, 40 + 16 * 2},
      {1, 0, 0, {}, true, 40},
      {1, -1, 2, {}, false, 0},
      {0, 0, 0, {10, 10, 170, 130}, true, 57640},
      {0, 0, 0, {10, 10, 5, 130}, false, 0},
      {0, 0, 0, {INT32_MAX, 0, INT32_MIN, 1}, false, 0},  // width -2^32 + 1, not 1
      {1, 0x7FFFFFFF, 0x7FFFFFFF, {}, false, 0},  // block beyond 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Renderer r;
    r.unpaused = Image(2, 2, 0x102030);
    factory.renderers = {r};
    player->settings.captureSizeSet = c.sizeSet;
    player->settings.captureWidth = c.w;
    player->settings.captureHeight = c.h;
    player->SetWindowRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    HGLOBAL block = player->CaptureFrame();
    EXPECT_EQ(block != nullptr, c.image);
    if (block) {
      EXPECT_GE(GlobalSize(block), c.bytes);
      GlobalFree(block);
    }
    EXPECT_TRUE(factory.AllReleased());
  }
}

}  // namespace
}  // namespace kx::engine
