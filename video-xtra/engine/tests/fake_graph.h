/*
 * Plays the DirectShow side of the player in memory. The factory creates graphs and filters, keeps
 * them, and gives each graph its own log, so creations, calls and releases from all graphs stand
 * in one sequence. A graph answers QueryInterface with parts embedded in it; a part records its
 * call and then reads or changes the graph's settings, which tests fill in beforehand or through
 * the factory's configure hook. Reference counts are only counted, not acted on, for graphs and
 * filters, while pins and pin lists delete themselves. The factory must outlive every pointer it
 * hands out.
 */
#pragma once
// A recording fake of the filter graph manager and the interfaces the player queries from it.
// Every call the player makes lands in `FakeGraph::calls` as one line; the factory records the
// objects it is asked for. Objects live as long as the factory, so reference counts can be
// checked after the player let go of them.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "com_doubles.h"
#include "com_factory.h"
#include "dshow_ids.h"

namespace kx::engine::fake {

using Log = std::vector<std::string>;

// Formats one log line in a fixed buffer: vsnprintf cuts longer text at 255 characters and still
// ends it with a zero. Arguments must match the format exactly, which is why callers cast LONG and
// similar types to long.
inline std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Keeps the low byte of each character, so only ASCII names and paths come out readable. Null
// gives an empty string.
inline std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

// The parts need a pointer to the graph and the graph contains the parts, so method bodies that
// look inside the graph come after its definition.
class FakeGraph;

// One interface of the graph: IUnknown through the graph (one COM identity), counted per
// interface and released by name; every method it does not record answers E_NOTIMPL from its
// stub base.
template <typename Self, typename Stub>
struct GraphPart : Stub {
  // Goes to the graph's table, so any part can reach the same interfaces as the graph itself.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  // Not recorded: the log shows releases, and HeldReferences shows whether they balance.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override;
  // Set by the FakeGraph constructor; it is not a counted reference, as the part lives inside the
  // graph.
  FakeGraph* graph = nullptr;
  // Starts at zero because only references handed out through Query count; back at zero, the
  // player has let go of this interface.
  LONG refs = 0;
};

struct MediaControl : GraphPart<MediaControl, test::IMediaControlStub> {
  static constexpr const char* kName = "IMediaControl";
  HRESULT STDMETHODCALLTYPE Run() override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE GetState(LONG timeout, OAFilterState* state) override;
};

struct MediaPosition : GraphPart<MediaPosition, test::IMediaPositionStub> {
  static constexpr const char* kName = "IMediaPosition";
  HRESULT STDMETHODCALLTYPE get_Duration(REFTIME* value) override;
  HRESULT STDMETHODCALLTYPE put_CurrentPosition(REFTIME value) override;
  HRESULT STDMETHODCALLTYPE get_CurrentPosition(REFTIME* value) override;
  HRESULT STDMETHODCALLTYPE get_StopTime(REFTIME* value) override;
  HRESULT STDMETHODCALLTYPE put_Rate(double value) override;
  HRESULT STDMETHODCALLTYPE get_Rate(double* value) override;
};

struct MediaEventEx : GraphPart<MediaEventEx, test::IMediaEventExStub> {
  static constexpr const char* kName = "IMediaEventEx";
  HRESULT STDMETHODCALLTYPE GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2,
                                     LONG timeout) override;
  HRESULT STDMETHODCALLTYPE FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
};

struct VideoWindow : GraphPart<VideoWindow, test::IVideoWindowStub> {
  static constexpr const char* kName = "IVideoWindow";
  HRESULT STDMETHODCALLTYPE put_WindowStyle(LONG style) override;
  HRESULT STDMETHODCALLTYPE put_AutoShow(LONG value) override;
  HRESULT STDMETHODCALLTYPE put_Visible(LONG value) override;
  HRESULT STDMETHODCALLTYPE put_Owner(OAHWND owner) override;
  HRESULT STDMETHODCALLTYPE put_MessageDrain(OAHWND drain) override;
  HRESULT STDMETHODCALLTYPE SetWindowPosition(LONG left, LONG top, LONG width,
                                              LONG height) override;
};

struct BasicVideo : GraphPart<BasicVideo, test::IBasicVideoStub> {
  static constexpr const char* kName = "IBasicVideo";
  HRESULT STDMETHODCALLTYPE get_AvgTimePerFrame(REFTIME* value) override;
  HRESULT STDMETHODCALLTYPE get_VideoWidth(LONG* value) override;
  HRESULT STDMETHODCALLTYPE get_VideoHeight(LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetSourcePosition(LONG left, LONG top, LONG width,
                                              LONG height) override;
  HRESULT STDMETHODCALLTYPE SetDestinationPosition(LONG left, LONG top, LONG width,
                                                   LONG height) override;
  HRESULT STDMETHODCALLTYPE GetCurrentImage(LONG* size, LONG* image) override;
};

struct BasicAudio : GraphPart<BasicAudio, test::IBasicAudioStub> {
  static constexpr const char* kName = "IBasicAudio";
  HRESULT STDMETHODCALLTYPE put_Volume(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_Volume(LONG* value) override;
};

// An object of its own that answers no other interface and goes with its last reference.
template <typename Stub>
struct Owned : Stub {
  // Refuses even the object's own interface, so pins and pin lists are reached only through the
  // pointer first handed out.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Copied first, because the member no longer exists after the delete.
    const LONG left = --refs;
    if (left == 0) delete this;
    return left;
  }
  // Virtual because Release deletes through this base; otherwise PinList's destructor would not
  // run and its pin would leak.
  virtual ~Owned() = default;
  // The creator's reference, passed on to whoever receives the new object.
  LONG refs = 1;
};

// A pin that is connected or not; a connected one names itself as its peer.
struct Pin : Owned<test::IPinStub> {
  explicit Pin(bool isConnected) : connected(isConnected) {}
  // The peer is the pin itself, which is enough for AnyPinConnected: it only asks whether there is
  // a peer. The extra reference is the caller's to release.
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** peer) override {
    *peer = connected ? this : nullptr;
    if (!connected) return VFW_E_NOT_CONNECTED;
    AddRef();
    return S_OK;
  }
  bool connected;
};

// Lists one pin.
struct PinList : Owned<test::IEnumPinsStub> {
  // The new pin starts with one reference, held by the list. A connected pin goes to 2 in Next and
  // 3 in ConnectedTo, and back to 1 once the caller releases both.
  explicit PinList(bool connected) : pin(new Pin(connected)) {}
  // Drops only the list's own reference, so a pin the caller still holds outlives the list.
  ~PinList() override { pin->Release(); }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** out, ULONG* fetched) override {
    // Gives the pin once, then S_FALSE. For an unconnected pin AnyPinConnected therefore loops
    // twice and answers false.
    const bool give = count > 0 && !given;
    if (fetched) *fetched = give ? 1 : 0;
    if (!give) return S_FALSE;
    given = true;
    pin->AddRef();
    out[0] = pin;
    return S_OK;
  }
  Pin* pin;
  bool given = false;
};

// A filter the player adds: counted and named; the graph keeps one reference once added. It
// lists one pin, connected or not, or refuses to list any.
// A filter's own seeking interface: tells the time of the frame it shows.
struct FilterSeeking : test::IMediaSeekingStub {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Never deletes: this object is a member of its Filter and goes with it.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* value) override {
    calls->push_back("GetCurrentPosition");
    *value = shown;
    return shownResult;
  }
  Log* calls = nullptr;
  LONGLONG shown = 0;
  // The time is written even when this is set to a failure, so a test can check that the caller
  // looks at the result.
  HRESULT shownResult = S_OK;
  LONG refs = 0;
};

struct Filter : test::IBaseFilterStub {
  // Unlisted makes EnumPins fail, which AnyPinConnected counts as connected; the other two give a
  // list whose single pin answers accordingly.
  enum class Pins { Unlisted, Unconnected, Connected };
  explicit Filter(Pins p = Pins::Unlisted) : pins(p) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // Without a log in seeking the filter acts as one that cannot tell its time. Other interfaces
    // are refused without a log line.
    if (!seeking.calls || !IsEqualGUID(iid, dshow_ids::kIidMediaSeeking)) return E_NOINTERFACE;
    seeking.AddRef();
    *out = static_cast<IMediaSeeking*>(&seeking);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Never deletes, because the factory owns the filter; tests can still read the count afterwards.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // Each call builds a new list that starts at its pin again, and the list's first reference
  // passes to the caller.
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** out) override {
    *out = pins == Pins::Unlisted ? nullptr : new PinList(pins == Pins::Connected);
    return *out ? S_OK : E_NOTIMPL;
  }
  Pins pins;
  std::string name;
  LONG refs = 0;
  FilterSeeking seeking;  // answered only once a test gives it a log
};

// The filter graph manager itself, answering as IGraphBuilder.
class FakeGraph : public test::IGraphBuilderStub {
public:
  // Every part gets its way back to the graph here; a part added later must join this chain, or
  // its first call would go through a null pointer.
  explicit FakeGraph(Log& log) : calls(log) {
    control.graph = position.graph = events.graph = window.graph = video.graph =
        audio.graph = this;
  }
  // Gives back the references AddFilter took, so the filters must still exist at this point.
  ~FakeGraph() {
    for (Filter* filter : added) filter->Release();
  }

  // --- What the graph answers; tests set these before the player calls --------------------
  std::set<std::string> refused;  // interface names QueryInterface refuses
  // These results are returned after the call is recorded, so a failing call still shows in the
  // log.
  HRESULT renderResult = S_OK;
  HRESULT runResult = S_OK;
  HRESULT pauseResult = S_OK;
  HRESULT volumeResult = S_OK;
  LONG attenuation = 0;           // what get_Volume reports
  double durationSeconds = 3.93;
  double positionSeconds = 0.0;   // put_CurrentPosition sets it
  double stopSeconds = 3.93;
  double maxRate = 2.0;           // put_Rate clamps to this, as a renderer may
  double acceptedRate = 1.0;
  double frameSeconds = 0.04;
  LONG videoWidth = 320, videoHeight = 240;
  HRESULT videoSizeResult = S_OK;
  std::deque<LONG> eventQueue;   // codes that GetEvent hands out, front first
  // What GetCurrentImage hands out with a buffer (a packed bitmap); it refuses a null buffer,
  // as Wine's renderer does. The first `imageMisses` asks answer E_UNEXPECTED (no frame yet).
  std::vector<uint8_t> image;
  int imageMisses = 0;

  // A reference to the factory's log, which therefore has to stay where it is while the graph
  // lives.
  Log& calls;
  MediaControl control;
  MediaPosition position;
  MediaEventEx events;
  VideoWindow window;
  BasicVideo video;
  BasicAudio audio;
  LONG refs = 0;
  // In the order added, one reference each; the factory keeps the objects themselves.
  std::vector<Filter*> added;

  // References the player still holds on this graph, all interfaces together.
  LONG HeldReferences() const {
    return refs + control.refs + position.refs + events.refs + window.refs + video.refs +
           audio.refs;
  }
  void Record(const std::string& call) { calls.push_back(call); }

  // Looks the interface up, records the request by name, and only then decides, so a refused
  // request is logged too. Success adds a reference to the part returned, not to the graph, which
  // keeps the counts separate.
  HRESULT Query(REFIID iid, void** out) {
    *out = nullptr;
    struct Row {
      const GUID& iid;
      const char* name;
      // Each part has a single line of bases, so its IUnknown pointer is also a valid pointer to
      // the interface asked for, and it can be handed out as it is.
      IUnknown* object;
    } rows[] = {
        {dshow_ids::kIidGraphBuilder, "IGraphBuilder", static_cast<IGraphBuilder*>(this)},
        {dshow_ids::kIidMediaControl, MediaControl::kName, &control},
        {dshow_ids::kIidMediaPosition, MediaPosition::kName, &position},
        {dshow_ids::kIidMediaEventEx, MediaEventEx::kName, &events},
        {dshow_ids::kIidVideoWindow, VideoWindow::kName, &window},
        {dshow_ids::kIidBasicVideo, BasicVideo::kName, &video},
        {dshow_ids::kIidBasicAudio, BasicAudio::kName, &audio},
    };
    for (const Row& row : rows) {
      if (!IsEqualGUID(iid, row.iid)) continue;
      Record(std::string("QueryInterface ") + row.name);
      // Names are those in the table, for example IBasicAudio to play a graph without sound; a
      // misspelt one refuses nothing.
      if (refused.count(row.name)) return E_NOINTERFACE;
      row.object->AddRef();
      *out = row.object;
      return S_OK;
    }
    Record("QueryInterface (other)");
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return Query(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Recorded before counting down. The graph stays alive at zero, as the factory owns it.
  ULONG STDMETHODCALLTYPE Release() override {
    Record("Release IGraphBuilder");
    return --refs;
  }
  HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, LPCWSTR name) override {
    Record("AddFilter " + Narrow(name));
    filter->AddRef();
    // The cast is unchecked, so only filters made by FakeFactory may be added here.
    added.push_back(static_cast<Filter*>(filter));
    added.back()->name = Narrow(name);
    return S_OK;
  }
  // Only a filter that is listed gives up the graph's reference. The line is recorded before the
  // entry goes, since it needs the name; returning straight after the erase avoids using the
  // invalid iterator.
  HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* filter) override {
    for (auto it = added.begin(); it != added.end(); ++it) {
      if (*it != filter) continue;
      Record("RemoveFilter " + (*it)->name);
      (*it)->Release();
      added.erase(it);
      return S_OK;
    }
    Record("RemoveFilter (not in the graph)");
    return VFW_E_NOT_FOUND;
  }
  // The earliest added filter wins when names repeat. The reference added belongs to the caller;
  // on failure the out pointer is null.
  HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR name, IBaseFilter** out) override {
    Record("FindFilterByName " + Narrow(name));
    *out = nullptr;
    for (Filter* filter : added) {
      if (filter->name != Narrow(name)) continue;
      filter->AddRef();
      *out = filter;
      return S_OK;
    }
    return VFW_E_NOT_FOUND;
  }
  // Connects nothing: what the renderer's pin says afterwards was fixed when the filter was
  // created. A second argument of any kind shows as a suffix in the log.
  HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR file, LPCWSTR playList) override {
    Record("RenderFile " + Narrow(file) + (playList ? " +playlist" : ""));
    return renderResult;
  }
};

template <typename Self, typename Stub>
HRESULT STDMETHODCALLTYPE GraphPart<Self, Stub>::QueryInterface(REFIID iid, void** out) {
  return graph->Query(iid, out);
}
template <typename Self, typename Stub>
ULONG STDMETHODCALLTYPE GraphPart<Self, Stub>::Release() {
  // The name comes from the derived part's kName, so one body serves them all and the log tells in
  // which order the interfaces were let go.
  graph->Record(std::string("Release ") + Self::kName);
  return --refs;
}

inline HRESULT MediaControl::Run() {
  graph->Record("Run");
  return graph->runResult;
}
inline HRESULT MediaControl::Pause() {
  graph->Record("Pause");
  return graph->pauseResult;
}
inline HRESULT MediaControl::Stop() {
  graph->Record("Stop");
  return S_OK;
}
// Reports paused at once, whatever Run or Stop came before, so a wait for the graph to settle ends
// on the first ask. Only the timeout is logged.
inline HRESULT MediaControl::GetState(LONG timeout, OAFilterState* state) {
  graph->Record(Format("GetState %ld", static_cast<long>(timeout)));
  *state = State_Paused;
  return S_OK;
}

inline HRESULT MediaPosition::get_Duration(REFTIME* value) {
  graph->Record("get_Duration");
  *value = graph->durationSeconds;
  return S_OK;
}
inline HRESULT MediaPosition::put_CurrentPosition(REFTIME value) {
  // The log rounds to two decimals while the graph keeps the exact value: 1.256 is logged as 1.26
  // and read back as 1.256.
  graph->Record(Format("put_CurrentPosition %.2f", value));
  graph->positionSeconds = value;
  return S_OK;
}
inline HRESULT MediaPosition::get_CurrentPosition(REFTIME* value) {
  graph->Record("get_CurrentPosition");
  *value = graph->positionSeconds;
  return S_OK;
}
inline HRESULT MediaPosition::get_StopTime(REFTIME* value) {
  graph->Record("get_StopTime");
  *value = graph->stopSeconds;
  return S_OK;
}
inline HRESULT MediaPosition::put_Rate(double value) {
  graph->Record(Format("put_Rate %.2f", value));
  // The log shows the rate asked for and get_Rate the one accepted: with the default limit, 3.0 is
  // logged as 3.00 and reads back as 2.0. Success is returned either way, so a caller learns of
  // the clamp only by reading back.
  graph->acceptedRate = value > graph->maxRate ? graph->maxRate : value;
  return S_OK;
}
inline HRESULT MediaPosition::get_Rate(double* value) {
  graph->Record("get_Rate");
  *value = graph->acceptedRate;
  return S_OK;
}

inline HRESULT MediaEventEx::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2,
                                      LONG timeout) {
  graph->Record(Format("GetEvent %ld", static_cast<long>(timeout)));
  // A loop that drains events ends here; the out values are not written.
  if (graph->eventQueue.empty()) return E_ABORT;  // what an empty queue gives
  *code = graph->eventQueue.front();
  // Each code is handed out once. The fixed parameters set below let a test see that the same ones
  // come back to FreeEventParams.
  graph->eventQueue.pop_front();
  *param1 = 0x11;
  *param2 = 0x22;
  return S_OK;
}
inline HRESULT MediaEventEx::FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) {
  // Parameters are logged in hexadecimal without a prefix, so freeing an event with code 1 from
  // GetEvent reads FreeEventParams 1 11 22.
  graph->Record(Format("FreeEventParams %ld %lx %lx", static_cast<long>(code),
                       static_cast<long>(param1), static_cast<long>(param2)));
  return S_OK;
}

inline HRESULT VideoWindow::put_WindowStyle(LONG style) {
  // Hexadecimal, so style bits can be read off the log.
  graph->Record(Format("put_WindowStyle %lx", static_cast<long>(style)));
  return S_OK;
}
inline HRESULT VideoWindow::put_AutoShow(LONG value) {
  graph->Record(Format("put_AutoShow %ld", static_cast<long>(value)));
  return S_OK;
}
inline HRESULT VideoWindow::put_Visible(LONG value) {
  graph->Record(Format("put_Visible %ld", static_cast<long>(value)));
  return S_OK;
}
inline HRESULT VideoWindow::put_Owner(OAHWND owner) {
  // Handles differ from run to run, so the log tells only whether one was given.
  graph->Record(owner ? "put_Owner host" : "put_Owner none");
  return S_OK;
}
inline HRESULT VideoWindow::put_MessageDrain(OAHWND drain) {
  graph->Record(drain ? "put_MessageDrain window" : "put_MessageDrain none");
  return S_OK;
}
inline HRESULT VideoWindow::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  graph->Record(Format("SetWindowPosition %ld %ld %ld %ld", static_cast<long>(left),
                       static_cast<long>(top), static_cast<long>(width),
                       static_cast<long>(height)));
  return S_OK;
}

inline HRESULT BasicVideo::get_AvgTimePerFrame(REFTIME* value) {
  graph->Record("get_AvgTimePerFrame");
  *value = graph->frameSeconds;
  return S_OK;
}
inline HRESULT BasicVideo::get_VideoWidth(LONG* value) {
  graph->Record("get_VideoWidth");
  // On failure the out value stays as the caller left it, so a missing check of the result shows
  // up.
  if (SUCCEEDED(graph->videoSizeResult)) *value = graph->videoWidth;
  return graph->videoSizeResult;
}
inline HRESULT BasicVideo::get_VideoHeight(LONG* value) {
  graph->Record("get_VideoHeight");
  if (SUCCEEDED(graph->videoSizeResult)) *value = graph->videoHeight;
  return graph->videoSizeResult;
}
inline HRESULT BasicVideo::SetSourcePosition(LONG left, LONG top, LONG width, LONG height) {
  graph->Record(Format("SetSourcePosition %ld %ld %ld %ld", static_cast<long>(left),
                       static_cast<long>(top), static_cast<long>(width),
                       static_cast<long>(height)));
  return S_OK;
}
inline HRESULT BasicVideo::SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) {
  graph->Record(Format("SetDestinationPosition %ld %ld %ld %ld", static_cast<long>(left),
                       static_cast<long>(top), static_cast<long>(width),
                       static_cast<long>(height)));
  return S_OK;
}

inline HRESULT BasicVideo::GetCurrentImage(LONG* size, LONG* image) {
  // Asking for the size with a null buffer fails, does not use up one of the misses and leaves
  // size unwritten.
  if (!image) {
    graph->Record("GetCurrentImage null");
    return E_POINTER;
  }
  graph->Record("GetCurrentImage");
  // With imageMisses at 2, the first two asks with a buffer fail and the third gets the image,
  // which exercises a caller's retries.
  if (graph->imageMisses > 0) {
    --graph->imageMisses;
    return E_UNEXPECTED;
  }
  if (graph->image.empty()) return E_UNEXPECTED;
  // The caller states its buffer's size in bytes; one too small is refused before anything is
  // copied, and the needed size is not reported.
  if (*size < static_cast<LONG>(graph->image.size())) return E_OUTOFMEMORY;
  std::memcpy(image, graph->image.data(), graph->image.size());
  return S_OK;
}

inline HRESULT BasicAudio::put_Volume(LONG value) {
  // Only recorded: attenuation keeps the value the test set, so get_Volume does not echo what was
  // put.
  graph->Record(Format("put_Volume %ld", static_cast<long>(value)));
  return S_OK;
}
inline HRESULT BasicAudio::get_Volume(LONG* value) {
  graph->Record("get_Volume");
  if (SUCCEEDED(graph->volumeResult)) *value = graph->attenuation;
  return graph->volumeResult;
}

// Hands out a fresh FakeGraph for every filter graph manager asked for, and decoders as told.
class FakeFactory : public ComFactory {
public:
  // A failure set here is returned after the request is logged, and no object is created or kept.
  HRESULT graphResult = S_OK;
  HRESULT videoDecoderResult = S_OK;
  HRESULT audioDecoderResult = S_OK;
  HRESULT videoRendererResult = S_OK;
  // What the basic renderer's pin says after RenderFile: connected, as for a medium with video.
  Filter::Pins rendererPins = Filter::Pins::Connected;
  // The stamp the basic renderer tells until a test changes it (100 ns units): Open's cue reads
  // it as the first frame's.
  LONGLONG rendererFirstStamp = 0;
  // Applied to each new graph before the player sees it.
  std::function<void(FakeGraph&)> configure;

  // Shared by reference with the graphs and by pointer with the renderers, so it is declared first
  // and destroyed last.
  Log calls;
  // Filters before graphs: a graph releases its filters when it goes.
  std::vector<std::unique_ptr<Filter>> filters;
  // Held by pointer, so a FakeGraph reference stays valid when later graphs make the vector grow.
  std::vector<std::unique_ptr<FakeGraph>> graphs;

  // Throws when no graph with that index was created, for instance after a failed creation.
  FakeGraph& graph(size_t index = 0) { return *graphs.at(index); }
  // Needs at least one created graph.
  FakeGraph& last() { return *graphs.back(); }

  HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** out) override {
    *out = nullptr;
    if (IsEqualGUID(clsid, dshow_ids::kClsidFilterGraph)) {
      calls.push_back("Create FilterGraph");
      // A request for another interface is logged but leaves no graph behind.
      if (!IsEqualGUID(iid, dshow_ids::kIidGraphBuilder)) return E_NOINTERFACE;
      if (FAILED(graphResult)) return graphResult;
      graphs.push_back(std::make_unique<FakeGraph>(calls));
      // Runs before the pointer is handed out, so refusals and results set here already hold for
      // the player's first query.
      if (configure) configure(*graphs.back());
      // The player's reference; its Release brings the count back to zero.
      graphs.back()->AddRef();
      *out = static_cast<IGraphBuilder*>(graphs.back().get());
      return S_OK;
    }
    struct Row {
      const GUID& clsid;
      const char* call;
      HRESULT result;
    } rows[] = {
        {dshow_ids::kClsidMpegVideoDecoder, "Create MpegVideoDecoder", videoDecoderResult},
        {dshow_ids::kClsidMpegAudioDecoder, "Create MpegAudioDecoder", audioDecoderResult},
        {dshow_ids::kClsidVideoRenderer, "Create VideoRenderer", videoRendererResult},
    };
    // The table is built on every call, so it carries the results as set at that moment. An
    // unknown class gives the code COM uses for one that is not registered.
    const Row* row = nullptr;
    for (const Row& r : rows)
      if (IsEqualGUID(clsid, r.clsid)) row = &r;
    if (!row) {
      calls.push_back("Create (other)");
      return REGDB_E_CLASSNOTREG;
    }
    calls.push_back(row->call);
    if (!IsEqualGUID(iid, dshow_ids::kIidBaseFilter)) return E_NOINTERFACE;
    if (FAILED(row->result)) return row->result;
    const bool renderer = IsEqualGUID(clsid, dshow_ids::kClsidVideoRenderer);
    // Decoders cannot list their pins; only the renderer takes the pin state set on the factory,
    // fixed at creation.
    filters.push_back(std::make_unique<Filter>(renderer ? rendererPins : Filter::Pins::Unlisted));
    // The basic renderer tells the stamp of the frame it holds, as Wine's does.
    if (renderer) filters.back()->seeking.calls = &calls;
    // Copied now: a later change to rendererFirstStamp affects only renderers created after it,
    // while an existing one is changed through its own seeking.shown.
    if (renderer) filters.back()->seeking.shown = rendererFirstStamp;
    // The creation reference. AddFilter makes it 2, the player's release 1, and the graph's
    // removal or destruction 0.
    filters.back()->AddRef();
    *out = static_cast<IBaseFilter*>(filters.back().get());
    return S_OK;
  }
};


}  // namespace kx::engine::fake
