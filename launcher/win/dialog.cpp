#include "dialog.h"

namespace kx {

INT_PTR Dialog::DoModal(HWND parent) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId_), parent,
                         &Dialog::Procedure, reinterpret_cast<LPARAM>(this));
}

BOOL Dialog::EraseDefault(HDC dc) {
  // What the platform's dialog procedure does: the brush WM_CTLCOLORDLG answers with.
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessageA(hwnd_, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(hwnd_)));
  if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
  RECT client;
  GetClientRect(hwnd_, &client);
  return FillRect(dc, &client, brush) ? TRUE : FALSE;
}

void Dialog::CenterWindow() {
  RECT window, area;
  GetWindowRect(hwnd_, &window);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const int w = window.right - window.left, h = window.bottom - window.top;
  int x = area.left + (area.right - area.left - w) / 2;
  int y = area.top + (area.bottom - area.top - h) / 2;
  // A window larger than the screen keeps its top left corner (and caption) on it.
  if (x + w > area.right) x = area.right - w;
  if (x < area.left) x = area.left;
  if (y + h > area.bottom) y = area.bottom - h;
  if (y < area.top) y = area.top;
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The return rules of a dialog procedure, in one place:
//  - WM_INITDIALOG and WM_QUERYDRAGICON return their result directly;
//  - other handled messages return TRUE and leave their result in DWLP_MSGRESULT;
//  - FALSE hands the message to the platform's default dialog handling.
INT_PTR CALLBACK Dialog::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Dialog*>(lParam);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
    return self->OnInitDialog();
  }
  self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return FALSE;  // messages before WM_INITDIALOG
  switch (message) {
    case WM_ERASEBKGND:
      SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, self->OnEraseBkgnd(reinterpret_cast<HDC>(wParam)));
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;  // Enter and Escape come as BN_CLICKED (0)
      if (LOWORD(wParam) == IDOK) { self->OnOK(); return TRUE; }
      if (LOWORD(wParam) == IDCANCEL) { self->OnCancel(); return TRUE; }
      return FALSE;
    case WM_PAINT:
      return self->OnPaint() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(self->OnQueryDragIcon());
    case WM_DESTROY:
      self->OnDestroy();
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace kx
