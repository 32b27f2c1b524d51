// The dialog the launcher shows: its title, size, picture and buttons for each state of the
// installation, with the findings that only the laid-out dialog shows (a title the title bar
// cuts, a position pulled back inside the picture).
#include "ansi_text.h"
#include "check_state.h"
#include "dialog_metrics.h"
#include "resource.h"

namespace kx::check {

namespace {

// A position past the picture's right or bottom edge, which the launcher pulls back.
void CheckPlaces(CheckState& s, int width, int height, int w, int h) {
  for (const SettingsKey& k : kSettingsKeys) {
    if (k.role != KeyRole::Position) continue;
    const bool across = std::string_view(k.name).rfind("left", 0) == 0;
    const int value = s.r.settings.*k.number;
    // The largest offset at which the whole button still lies inside. The template's 50 x 14 units
    // come to 88 x 23 pixels, so a 400 x 300 picture allows 312 across and 277 down.
    const int limit = across ? width - w : height - h;
    if (value > 0 && value > limit)
      s.Add("position-clamped", s.RowLine(k.name), k.name,
            std::string("'") + k.name + "' " + std::to_string(value) + " passes the picture's " +
                (across ? "right" : "bottom") + " edge for a button of " + std::to_string(w) +
                " x " + std::to_string(h) + ": the launcher puts it at " +
                std::to_string(limit) + "; give at most that");
  }
}

// The longest start of `title` that the title bar shows whole, in words.
std::string ShownTitle(const std::string& title, int room) {
  std::string shown;
  std::size_t end = 0;
  // Runs one step past the last character, so that the end of the title closes its last word as a
  // blank would.
  for (std::size_t i = 0; i <= title.size(); ++i)
    if (i == title.size() || title[i] == ' ') {
      // Measured from the start each time. Every advance width is positive, so once one start is
      // too wide, all longer ones are too.
      if (CaptionWidth(title.substr(0, i)) > room) break;
      end = i;
    }
  // Empty when even the first word is too wide, since end is then still 0.
  return title.substr(0, end);
}

void CheckCaption(CheckState& s, const DialogPrediction& d) {
  if (d.titleWidth <= d.titleRoom) return;
  const std::string shown = ShownTitle(d.title, d.titleRoom);
  const std::string caption = s.r.settings.caption;
  // In pixels. The advice for 'caption' turns them into letters of 7 pixels, rounded up: 15 over
  // gives (15 + 6) / 7 = 3. The picture needs exactly this many, because CaptionRoom grows pixel
  // for pixel with the client width.
  const int over = d.titleWidth - d.titleRoom;
  s.Add("caption-cut", s.RowLine("caption"), "caption",
        "the window title " + QuoteMessage(d.title) + " is " + std::to_string(d.titleWidth) +
            " pixels wide in the title bar's font and the title bar of a " +
            std::to_string(d.clientWidth) + "-pixel dialog shows " + std::to_string(d.titleRoom) +
            ": under Wine it ends in the middle of a word after " + QuoteMessage(shown) +
            " (Windows cuts it with \"...\"); " +
            (caption.empty() ? "widen the picture by " + std::to_string(over) + " pixels"
                             : "shorten 'caption' by " + std::to_string(over) + " pixels, about " +
                                   std::to_string((over + 6) / 7) + " letters"));
}

}  // namespace

// CheckSettings calls this last, with the settings loaded and the picture already checked.
// DescribeInstallState later reads the finished prediction from the report.
void PredictDialog(CheckState& s) {
  const LauncherSettings& set = s.r.settings;
  const TemplatePixels t = TemplateInPixels();
  DialogPrediction d;
  d.title = WindowTitle(LauncherString(IDS_APP_TITLE), set.caption);
  d.pictureLoads = s.bitmap.loadable;
  d.buttonWidth = t.buttonWidth;
  d.buttonHeight = t.buttonHeight;
  Point quitAt = t.quit, actionAt = t.action;
  if (d.pictureLoads) {
    d.clientWidth = s.bitmap.width;
    d.clientHeight = s.bitmap.height;
    d.pictureBlackRows = s.bitmap.rowsNotDrawn;
    const ButtonPlaces places =
        LayoutButtons(d.clientWidth, d.clientHeight, t.buttonWidth, t.buttonHeight, set);
    quitAt = places.quit;
    actionAt = places.action;
    // Only with a picture: without one the buttons keep the template's places, whatever the
    // position keys say.
    CheckPlaces(s, d.clientWidth, d.clientHeight, t.buttonWidth, t.buttonHeight);
  } else {
    d.clientWidth = t.clientWidth;
    d.clientHeight = t.clientHeight;
    d.pictureMessage = ComposeMessage({IDS_NOT_FOUND, set.bitmap, LauncherMessage::Shape::Quoted},
                                      LauncherString(IDS_NOT_FOUND));
  }
  d.titleWidth = CaptionWidth(d.title);
  // Only now, since the room follows the client width chosen above, the picture's or the
  // template's.
  d.titleRoom = CaptionRoom(d.clientWidth);
  CheckCaption(s, d);
  d.quit = {set.quit, quitAt, LabelWidth(set.quit)};
  // The order matters: DescribeInstallState indexes actions with the state's integer value, so
  // each slot must hold the state of that number.
  const InstallState states[] = {InstallState::NotInstalled, InstallState::Installed,
                                 InstallState::ProgramMissing};
  for (int i = 0; i < 3; ++i) {
    ActionPrediction& a = d.actions[i];
    a.state = states[i];
    const std::string& label = ActionLabel(a.state, set);
    a.button = {label, actionAt, LabelWidth(label)};
    // The real installation directory is not known at this point, so a placeholder stands for it,
    // with the final backslash that a real one carries too.
    a.target = ActionTarget(a.state, "<dir>\\", set);
    a.workingDirectory = WorkingDirectory(a.target);
  }
  s.r.dialog = d;
}

void DescribeInstallState(CheckState& s) {
  DiscReport& r = s.r;
  if (!r.loaded || !s.options.installProbe) {
    r.installState =
        "unknown here: the native checker cannot read the Windows registry (the launcher "
        "reads HKEY_LOCAL_MACHINE\\" +
        ShowAnsi(r.settings.regkey.empty() || r.settings.regkey == kRequired
                     ? std::string("<regkey>")
                     : r.settings.regkey) +
        ", value \"path\" or the default value, and looks for 'program' in that directory)";
    return;
  }
  const InstallFinding found = s.options.installProbe(r.settings);
  r.installKnown = found.state;
  r.installDirectory = found.installDirectory;
  // The dialog is set here: loaded settings mean that CheckSettings went on to PredictDialog,
  // which fills it.
  const ActionPrediction& a = r.dialog->actions[int(found.state)];
  const char* name = found.state == InstallState::Installed        ? "installed"
                     : found.state == InstallState::ProgramMissing ? "program missing"
                                                                   : "not installed";
  // The target is worked out again with the directory found, as a.target holds only the
  // placeholder.
  r.installState = std::string(name) + " on this machine" +
                   (found.installDirectory.empty()
                        ? std::string()
                        : " (the registry gives " + ShowAnsi(found.installDirectory) + ")") +
                   ": the action button reads \"" + ShowAnsi(a.button.label) + "\" and starts " +
                   ShowAnsi(ActionTarget(found.state, found.installDirectory, r.settings));
}

}  // namespace kx::check
