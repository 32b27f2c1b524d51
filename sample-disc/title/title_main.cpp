// The sample title: stands in for the title's Director projector. Its top-level window is
// titled like its executable ("Jardins" for Jardins.exe), which is what the launcher looks
// for to stay silent while the title runs. At start it runs what a title's start-up script
// does, through a session of the project's stand-in host: load the application-name Xtra
// from its Xtras folder and claim the disc's mutex name with SetApplicationName, held
// until the title ends; then load the video Xtra and play the title's clip on the window,
// which is the stage, looping, with a timer sending the idle event as a run time does.
// "P" stores a "ScreenShot" of the video in a bitmap member and saves it as a .bmp beside
// the program. Without a loadable Xtra it runs all the same, and says so.
#include <windows.h>

#include <memory>
#include <string>

#include "host.h"
#include "install_plan.h"
#include "scoped_win.h"
#include "session.h"
#include "host_win32_platform.h"

#ifndef KX_TITLE_MUTEX
#error "KX_TITLE_MUTEX: the mutex name of the disc's autorun.inf"
#endif
#ifndef KX_TITLE_CLIP
#error "KX_TITLE_CLIP: the file name of the clip beside the program"
#endif

namespace {

const char kWindowClass[] = "KxSampleTitle";
const int kWidth = 640;
const int kHeight = 480;
const int kXtraStatusId = 100;
const int kVideoStatusId = 101;
const DWORD kClaimPatienceMs = 3000;
// Where the clip plays on the stage (the clip's own 320 x 240), as the host gives a
// sprite's rectangle: top, left, bottom, right.
const HostRect kVideoBounds = {40, 160, 280, 480};
// The idle event a run time sends its sprites while the movie waits; it is what lets the
// video notice its end and loop.
const UINT_PTR kIdleTimer = 1;
const UINT kIdleEventsPerSecond = 30;
const int32_t kPhotoMember = 1;

enum class NameClaim { NoXtra, Claimed, Taken };
enum class Video { NoXtra, NoClip, Playing };

struct XtraHost;

struct TitleState {
  std::string name;
  std::string folder;  // the program's folder, with its final backslash
  NameClaim claim = NameClaim::NoXtra;
  Video video = Video::NoXtra;
  std::string videoState;  // the sprite's "State" once the clip was given
  std::string photo;       // the last photo's path, empty before one
  XtraHost* xtras = nullptr;
};

// The stand-in host and the objects its session holds: the claimed name lasts as long as
// the session holds the Xtra's scripting object.
struct XtraHost {
  XtraHost() {
    // A photo's member owns the captured frame it took: a global block.
    host.Casts().SetMediaFreer([](void* block) { GlobalFree(block); });
  }
  kxhost::Host host;
  kxhost::Win32HostPlatform platform;
  kxhost::Session session{host, platform};
};

std::string ModulePath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n < MAX_PATH ? n : 0);
}

// Loads an Xtra of the program's Xtras folder; a damaged or missing one must not stop the
// title with a system error box.
bool LoadXtra(kxhost::Session& session, const std::string& folder, const char* file) {
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const bool loaded = session.Load(folder + "Xtras\\" + file).Succeeded();
  SetErrorMode(previous);
  return loaded;
}

NameClaim ClaimName(XtraHost& xtras, const std::string& folder) {
  kxhost::Session& session = xtras.session;
  if (!LoadXtra(session, folder, "KXCOMM.x32") || !session.New("title", "KXAPI").Succeeded())
    return NameClaim::NoXtra;
  const HostValue name = session.Values().Text(KX_TITLE_MUTEX);
  // The launcher that started us holds the name until it has ended, which takes it a
  // moment after our start: ask again for a little while before taking "no" for an answer.
  const DWORD start = GetTickCount();
  for (;;) {
    const kxhost::Outcome claim = session.Call("title", "SetApplicationName", {name});
    int32_t result = 0;
    if (!claim.Succeeded() || !session.Values().ToInteger(claim.value, &result))
      return NameClaim::NoXtra;
    if (result == 0) return NameClaim::Claimed;
    if (GetTickCount() - start >= kClaimPatienceMs) return NameClaim::Taken;
    Sleep(100);
  }
}

std::string TextProperty(kxhost::Session& session, const char* object, const char* name) {
  std::string text;
  const kxhost::Outcome got = session.GetProperty(object, name);
  if (got.Succeeded()) session.Values().ToText(got.value, &text);
  return text;
}

// What the title's start-up script does with its clip: a video cast member that plays at
// once and loops, a sprite of it over its rectangle of the stage. The stage is the title's
// own window.
Video StartVideo(XtraHost& xtras, HWND stage, TitleState& state) {
  kxhost::Session& session = xtras.session;
  if (!LoadXtra(session, state.folder, "KXVideo.x32") ||
      !session.NewAsset("clip", "KXVideo").Succeeded() ||
      !session.NewSprite("video", "clip").Succeeded())
    return Video::NoXtra;
  xtras.platform.SetStage(stage);
  kxhost::ValueStore& values = session.Values();
  session.SetProperty("clip", "PausedAtStart", values.Integer(0));
  // Looping rewinds the clip at each end, sound track and all.
  session.SetProperty("clip", "Loop", values.Integer(1));
  session.SetBounds("video", kVideoBounds);
  session.SetProperty("video", "FileName", values.Text(state.folder + KX_TITLE_CLIP));
  state.videoState = TextProperty(session, "video", "State");
  // A file that cannot be played leaves the sprite without media.
  return state.videoState == "Uninitialized" || state.videoState.empty() ? Video::NoClip
                                                                          : Video::Playing;
}

// "ScreenShot" stops the video on the frame it stores; the photo is saved beside the
// program and the video plays on.
bool TakePhoto(XtraHost& xtras, TitleState& state) {
  kxhost::Session& session = xtras.session;
  kxhost::ValueStore& values = session.Values();
  const kxhost::Outcome shot =
      session.CallFunction("video", "ScreenShot", {values.Integer(kPhotoMember)});
  int32_t taken = 0;
  const bool stored = shot.Succeeded() && values.ToInteger(shot.value, &taken) && taken == 1;
  const std::string file = state.folder + state.name + "-photo.bmp";
  const bool saved = stored && session.SaveBitmap(kPhotoMember, file).Succeeded();
  session.SetProperty("video", "MovieRate", values.Float(1.0));
  if (saved) state.photo = file;
  return saved;
}

void Paint(HWND window, const TitleState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  // The video's own window covers its rectangle: the background is not painted under it.
  if (state.video == Video::Playing)
    ExcludeClipRect(dc, kVideoBounds.left, kVideoBounds.top, kVideoBounds.right,
                    kVideoBounds.bottom);
  // A vertical green gradient in bands: msimg32's GradientFill is not a system DLL everywhere.
  const int bands = 48;
  for (int i = 0; i < bands; ++i) {
    RECT band = {0, client.bottom * i / bands, client.right, client.bottom * (i + 1) / bands};
    kx::win::UniqueBrush brush(CreateSolidBrush(RGB(20 + i, 60 + i * 2, 30 + i)));
    FillRect(dc, &band, brush.get());
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 243, 214));
  {
    kx::win::UniqueFont big(CreateFontA(-48, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                        DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                                        "Times New Roman"));
    kx::win::SelectedObject selected(dc, big.get());
    RECT top = {0, 290, client.right, 350};
    DrawTextA(dc, state.name.c_str(), -1, &top, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
  RECT lines = {0, 410, client.right, client.bottom};
  DrawTextA(dc,
            "Titre d'exemple du disque Vernambrique.\n"
            "P : photo de la vid\xE9o. \xC9" "chap ou fermer la fen\xEAtre pour quitter.",
            -1, &lines, DT_CENTER);
  EndPaint(window, &ps);
}

std::string VideoStatus(const TitleState& state) {
  switch (state.video) {
    case Video::NoXtra:
      return "Sans Xtra KXVideo.";
    case Video::NoClip:
      return "Xtra KXVideo charg\xE9, " KX_TITLE_CLIP " illisible.";
    case Video::Playing:
      break;
  }
  if (!state.photo.empty()) return "Photo de la vid\xE9o : " + state.photo;
  return "Xtra KXVideo charg\xE9, " KX_TITLE_CLIP " : " + state.videoState + ".";
}

// Each Xtra's state is a control of its own, so that a test can read it.
void AddStatusLine(HWND window, int id, int top, const std::string& text) {
  RECT client;
  GetClientRect(window, &client);
  CreateWindowA("STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 0, top, client.right,
                20, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                GetModuleHandleA(nullptr), nullptr);
}

void AddXtraStatus(HWND window, const TitleState& state) {
  const std::string text =
      state.claim == NameClaim::NoXtra ? std::string("Sans Xtra KXCOMM.")
      : state.claim == NameClaim::Claimed
          ? "Xtra KXCOMM charg\xE9, nom " KX_TITLE_MUTEX " r\xE9serv\xE9."
          : "Xtra KXCOMM charg\xE9, nom " KX_TITLE_MUTEX " d\xE9j\xE0 pris.";
  AddStatusLine(window, kXtraStatusId, 360, text);
}

// A status line is drawn over the background: repainting it repaints what lies under it.
void ShowVideoStatus(HWND window, const TitleState& state) {
  HWND line = GetDlgItem(window, kVideoStatusId);
  SetWindowTextA(line, VideoStatus(state).c_str());
  RECT place;
  GetWindowRect(line, &place);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  RedrawWindow(window, &place, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void StopVideo(TitleState& state) {
  if (state.video == Video::NoXtra) return;
  state.xtras->session.Release("video");
  state.xtras->session.Release("clip");
  state.video = Video::NoXtra;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<TitleState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(
                            reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
      break;
    case WM_CREATE:
      if (state) AddXtraStatus(window, *state);
      return 0;
    case WM_CTLCOLORSTATIC:  // the status lines sit on the painted background
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 243, 214));
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_PAINT:
      if (state) {
        Paint(window, *state);
        // As a run time draws its sprites with the stage: the video window over its place.
        if (state->video == Video::Playing) state->xtras->session.Draw("video", kVideoBounds, 1);
        return 0;
      }
      break;
    case WM_TIMER:
      if (state && wParam == kIdleTimer && state->video == Video::Playing)
        state->xtras->session.SendEvent("video", kEventIdle);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      if (state && wParam == 'P' && state->video == Video::Playing &&
          TakePhoto(*state->xtras, *state))
        ShowVideoStatus(window, *state);
      return 0;
    case WM_DESTROY:
      // The video window is a child of this one: the media closes while both still exist.
      KillTimer(window, kIdleTimer);
      if (state) StopVideo(*state);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  const std::string exePath = ModulePath();
  TitleState state;
  state.name = WindowTitleFor(exePath);
  state.folder = exePath.substr(0, exePath.find_last_of('\\') + 1);
  auto xtras = std::make_unique<XtraHost>();
  state.xtras = xtras.get();
  state.claim = ClaimName(*xtras, state.folder);

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame = {0, 0, kWidth, kHeight};
  AdjustWindowRect(&frame, style, FALSE);
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  HWND window = CreateWindowA(kWindowClass, state.name.c_str(), style,
                              (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr,
                              instance, &state);
  if (!window) return 1;
  state.video = StartVideo(*xtras, window, state);
  AddStatusLine(window, kVideoStatusId, 380, VideoStatus(state));
  if (state.video == Video::Playing)
    SetTimer(window, kIdleTimer, 1000 / kIdleEventsPerSecond, nullptr);
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  xtras.reset();  // releases the Xtra's object, which gives the name up
  return 0;
}
