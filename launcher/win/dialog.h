// A modal dialog built from a template, with its object kept in the window's user data
// and each message it cares about dispatched once to a handler.
#ifndef KX_LAUNCHER_DIALOG_H
#define KX_LAUNCHER_DIALOG_H

#include <windows.h>

namespace kx {

class Dialog {
 public:
  explicit Dialog(UINT templateId) : templateId_(templateId) {}
  virtual ~Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog's modal loop; the value passed to EndDialog, or -1.
  INT_PTR DoModal(HWND parent);
  HWND hwnd() const { return hwnd_; }

 protected:
  // True: the platform gives the focus to the first control.
  virtual BOOL OnInitDialog() { return TRUE; }
  // Non-zero when the background was erased.
  virtual BOOL OnEraseBkgnd(HDC dc) { return EraseDefault(dc); }
  virtual void OnOK() { EndDialog(hwnd_, IDOK); }
  virtual void OnCancel() { EndDialog(hwnd_, IDCANCEL); }
  // True when it painted; false leaves painting to the platform.
  virtual bool OnPaint() { return false; }
  virtual HICON OnQueryDragIcon() { return nullptr; }
  virtual void OnDestroy() {}

  // The platform's own erase: the dialog's background colour over the client area.
  BOOL EraseDefault(HDC dc);
  // Moves the window to the middle of the screen's work area.
  void CenterWindow();

 private:
  static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  UINT templateId_;
  HWND hwnd_ = nullptr;
};

}  // namespace kx

#endif
