// The launcher's one window: the background picture with the action and quit buttons.
#ifndef KX_LAUNCHER_DIALOG_WINDOW_H
#define KX_LAUNCHER_DIALOG_WINDOW_H

#include <windows.h>

#include "dialog.h"
#include "process_start.h"
#include "scoped_win.h"

namespace kx {

class LauncherApp;

class LauncherDialog : public Dialog {
 public:
  explicit LauncherDialog(const LauncherApp& app, const ProcessCalls& calls = ProcessCalls());

 protected:
  BOOL OnInitDialog() override;
  BOOL OnEraseBkgnd(HDC dc) override;
  void OnOK() override;
  void OnCancel() override;
  bool OnPaint() override;
  HICON OnQueryDragIcon() override;
  void OnDestroy() override;

 private:
  void LayoutButtons();

  const LauncherApp& app_;
  ProcessCalls calls_;
  HWND quitButton_ = nullptr;
  HWND actionButton_ = nullptr;
  HICON icon_;                    // a shared resource icon: the system owns it
  win::UniqueBitmap background_;  // deleted by OnDestroy, or with the dialog object
  bool layoutPending = true;
};

}  // namespace kx

#endif
