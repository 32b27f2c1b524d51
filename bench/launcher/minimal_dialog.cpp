// A dialog of the launcher's template grown to a 640 x 480 client area, and nothing else.
#include <windows.h>

static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      RECT r = {0, 0, 640, 480};
      // Grows the wanted client area by the frame and caption of the dialog's actual styles. Left
      // and top turn negative, so the outer size is a difference, not r.right and r.bottom alone.
      AdjustWindowRectEx(&r, DWORD(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                         DWORD(GetWindowLongA(dialog, GWL_EXSTYLE)));
      SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_COMMAND:
      // Escape and the close button also arrive as IDCANCEL, so this ends the dialog for them too.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return int(DialogBoxParamA(instance, MAKEINTRESOURCEA(100), nullptr, &Procedure, 0));
}
