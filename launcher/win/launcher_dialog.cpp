/*
 * Prepares the launcher's window, draws its picture and starts the chosen program. OnInitDialog
 * takes the texts and the install state from the application object, loads the picture and fits
 * the window to it. The buttons move later, on the first erase that has a picture, because their
 * places depend on the final client size. Without a picture the template's layout stays. OnOK
 * closes the window when the start succeeds, and OnDestroy releases the picture.
 */
#include "launcher_dialog.h"

#include "resource.h"
#include "dialog_logic.h"
#include "picture_file.h"
#include "frame.h"
#include "launcher_app.h"

namespace kx {

// app is held by reference and must outlive the dialog; calls is copied, so the temporary made by
// its default argument may end with the constructor call.
LauncherDialog::LauncherDialog(const LauncherApp& app, const ProcessCalls& calls)
    : Dialog(IDD_AUTORUN_DIALOG),
      app_(app),
      calls_(calls),
      icon_(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_AUTORUN))) {}

BOOL LauncherDialog::OnInitDialog() {
  quitButton_ = GetDlgItem(hwnd(), IDC_QUIT);
  actionButton_ = GetDlgItem(hwnd(), IDC_ACTION);
  SendMessageA(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

  const LauncherSettings& s = app_.settings;
  SetWindowTextA(hwnd(), WindowTitle(LoadResourceString(IDS_APP_TITLE), s.caption).c_str());
  SetWindowTextA(actionButton_, ActionLabel(app_.installState, s).c_str());
  SetWindowTextA(quitButton_, s.quit.c_str());

  // A picture whose rows run past the end of its file is not handed to the platform's loader,
  // which would read past the file for them (Wine faults there): it counts as not loaded.
  std::string head;
  // When the head cannot be read, cutShort is false and LoadImageA still gets its try; a missing
  // file then ends in the warning below.
  unsigned long long fileSize = 0;
  const bool cutShort = ReadFileHead(s.bitmap, kPictureHeadBytes, head, fileSize) &&
                        PictureRowsPastEnd(head, fileSize);
  if (!cutShort)
    background_.reset(static_cast<HBITMAP>(
        LoadImageA(nullptr, s.bitmap.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
  if (!background_) {
    // No picture: the template's size and button positions, and no layout.
    const LauncherMessage missing{IDS_NOT_FOUND, s.bitmap, LauncherMessage::Shape::Quoted};
    ShowMessage(hwnd(), ComposeMessage(missing, LoadResourceString(IDS_NOT_FOUND)), MB_ICONWARNING);
    return TRUE;
  }
  BITMAP picture = {};
  GetObjectA(background_.get(), sizeof picture, &picture);
  RECT client, window;
  GetClientRect(hwnd(), &client);
  GetWindowRect(hwnd(), &window);
  const WindowResize resize =
      SizeForPicture(picture.bmWidth, picture.bmHeight, client.right - client.left,
                     client.bottom - client.top, window.right - window.left,
                     window.bottom - window.top);
  if (resize.needed) {
    // The resize also moves the window to 0,0, so CenterWindow has to follow: it reads the new
    // size from the window itself.
    SetWindowPos(hwnd(), nullptr, 0, 0, resize.width, resize.height, SWP_NOZORDER);
    CenterWindow();
  }
  return TRUE;
}

BOOL LauncherDialog::OnEraseBkgnd(HDC dc) {
  // The default erase comes first because the picture is copied unscaled and may not cover the
  // whole client area.
  const BOOL erased = EraseDefault(dc);
  if (!erased || !background_) return erased;
  if (layoutPending) LayoutButtons();
  BITMAP picture = {};
  GetObjectA(background_.get(), sizeof picture, &picture);
  win::MemoryDC memory(dc);
  if (memory) {
    win::SelectedObject selected(memory.get(), background_.get());
    BitBlt(dc, 0, 0, picture.bmWidth, picture.bmHeight, memory.get(), 0, 0, SRCCOPY);
  }
  return erased;
}

void LauncherDialog::LayoutButtons() {
  // Cleared before the buttons move, so an erase arriving during the moves does not lay them out
  // again.
  layoutPending = false;
  RECT client, button;
  GetClientRect(hwnd(), &client);
  GetWindowRect(actionButton_, &button);  // both buttons have the template's same size
  const ButtonPlaces places =
      kx::LayoutButtons(client.right, client.bottom, button.right - button.left,
                        button.bottom - button.top, app_.settings);
  SetWindowPos(quitButton_, nullptr, places.quit.x, places.quit.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(actionButton_, nullptr, places.action.x, places.action.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

void LauncherDialog::OnOK() {
  const std::string target = ActionTarget(app_.installState, app_.installDirectory, app_.settings);
  // A failed start leaves the dialog open after the warning, so the user can try again or quit.
  if (StartTarget(target, WorkingDirectory(target), calls_)) {
    Dialog::OnOK();
    return;
  }
  const LauncherMessage failed{IDS_NOT_FOUND, target, LauncherMessage::Shape::QuotedThenLineBreak};
  ShowMessage(hwnd(), ComposeMessage(failed, LoadResourceString(IDS_NOT_FOUND)), MB_ICONWARNING);
}

void LauncherDialog::OnCancel() { Dialog::OnCancel(); }

bool LauncherDialog::OnPaint() {
  // Only a minimised window is painted here; false for a normal one lets the dialog procedure pass
  // WM_PAINT on to the platform.
  if (!IsIconic(hwnd())) return false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd(), &paint);
  SendMessageA(hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(hwnd(), &client);
  const Point at = IconPlace(client.right - client.left, client.bottom - client.top,
                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  DrawIcon(dc, at.x, at.y, icon_);
  EndPaint(hwnd(), &paint);
  return true;
}

HICON LauncherDialog::OnQueryDragIcon() { return icon_; }

void LauncherDialog::OnDestroy() {
  Dialog::OnDestroy();
  background_.reset();
}

}  // namespace kx
