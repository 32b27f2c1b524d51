// The sample title: stands in for the title's Director projector. Its top-level window is
// titled like its executable ("Jardins" for Jardins.exe), which is what the launcher looks
// for to stay silent while the title runs. At start it runs what a title's start-up script
// does, through a session of the project's stand-in host: load the application-name Xtra
// from its Xtras folder and claim the disc's mutex name with SetApplicationName, held
// until the title ends. Without a loadable Xtra it runs all the same.
#include <windows.h>

#include <memory>
#include <string>

#include "host.h"
#include "install_plan.h"
#include "scoped_win.h"
#include "session.h"
#include "win32_platform.h"

#ifndef KX_TITLE_MUTEX
#error "KX_TITLE_MUTEX: the mutex name of the disc's autorun.inf"
#endif

namespace {

const char kWindowClass[] = "KxSampleTitle";
const int kWidth = 640;
const int kHeight = 480;
const int kXtraStatusId = 100;
const DWORD kClaimPatienceMs = 3000;

enum class NameClaim { NoXtra, Claimed, Taken };

struct TitleState {
  std::string name;
  NameClaim claim = NameClaim::NoXtra;
};

// The stand-in host and the objects its session holds: the claimed name lasts as long as
// the session holds the Xtra's scripting object.
struct XtraHost {
  kxhost::Host host;
  kxhost::Win32Platform platform;
  kxhost::Session session{host, platform};
};

std::string ModulePath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n < MAX_PATH ? n : 0);
}

NameClaim ClaimName(XtraHost& xtras, const std::string& exePath) {
  const std::string xtra = exePath.substr(0, exePath.find_last_of('\\') + 1) + "Xtras\\KXCOMM.x32";
  kxhost::Session& session = xtras.session;
  // A damaged or missing Xtra must not stop the title with a system error box.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const bool loaded = session.Load(xtra).Succeeded() && session.New("title", "KXAPI").Succeeded();
  SetErrorMode(previous);
  if (!loaded) return NameClaim::NoXtra;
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

void Paint(HWND window, const TitleState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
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
    kx::win::UniqueFont big(CreateFontA(-64, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                        DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                                        "Times New Roman"));
    kx::win::SelectedObject selected(dc, big.get());
    RECT top = {0, 120, client.right, 220};
    DrawTextA(dc, state.name.c_str(), -1, &top, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
  RECT lines = {0, 260, client.right, client.bottom};
  DrawTextA(dc,
            "Titre d'exemple du disque Vernambrique.\n\n\n"
            "\xC9" "chap ou fermer la fen\xEAtre pour quitter.",
            -1, &lines, DT_CENTER);
  EndPaint(window, &ps);
}

// The Xtra's state is a control of its own, so that a test can read it.
void AddXtraStatus(HWND window, const TitleState& state) {
  RECT client;
  GetClientRect(window, &client);
  const std::string text =
      state.claim == NameClaim::NoXtra ? std::string("Sans Xtra KXCOMM.")
      : state.claim == NameClaim::Claimed
          ? "Xtra KXCOMM charg\xE9, nom " KX_TITLE_MUTEX " r\xE9serv\xE9."
          : "Xtra KXCOMM charg\xE9, nom " KX_TITLE_MUTEX " d\xE9j\xE0 pris.";
  CreateWindowA("STATIC", text.c_str(),
                WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 280, client.right, 20, window,
                reinterpret_cast<HMENU>(kXtraStatusId), GetModuleHandleA(nullptr), nullptr);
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
    case WM_CTLCOLORSTATIC:  // the status line sits on the painted background
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 243, 214));
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_PAINT:
      if (state) {
        Paint(window, *state);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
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
  auto xtras = std::make_unique<XtraHost>();
  state.claim = ClaimName(*xtras, exePath);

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
