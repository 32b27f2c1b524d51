// Button layout, window size, icon position, labels and the action's target.
#include "dialog_logic.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Takes the top before the left for each button, while Point holds x before y, so the numbers
// change places between a case's input and its expectation: Positions(10, 20, 30, 40) puts quit at
// {20, 10} and the action at {40, 30}.
LauncherSettings Positions(int topquit, int leftquit, int toplaunch, int leftlaunch) {
  LauncherSettings s;
  s.topquit = topquit;
  s.leftquit = leftquit;
  s.toplaunch = toplaunch;
  s.leftlaunch = leftlaunch;
  return s;
}

TEST(LayoutButtons, PlacesAndBoundsBothButtons) {
  const int w = 88, h = 23;  // a 50 x 14 dialog-unit button under Wine's "MS Sans Serif"
  // Zero or less means automatic. Quit then sits 15 from the left and 10 above the bottom (480 -
  // 23 - 10 = 447), and the action takes quit's row and mirrors its margin (640 - 88 - 15 = 537).
  // The right and bottom edges bound both: leftquit 700 becomes 552, whose mirror is 640 - 88 -
  // 552 = 0. Nothing is raised to zero, so a picture smaller than the button gives negative
  // places: 10 - 23 - 10 = -23.
  const struct {
    const char* name;
    int W, H;
    LauncherSettings s;
    Point quit, action;
  } cases[] = {
      {"defaults", 640, 480, Positions(0, 0, 0, 0), {15, 480 - h - 10}, {640 - w - 15, 480 - h - 10}},
      {"negatives are automatic", 640, 480, Positions(-5, -1, -7, -100), {15, 447}, {537, 447}},
      {"leftquit past the edge", 640, 480, Positions(0, 700, 0, 0), {640 - w, 447}, {0, 447}},
      {"topquit 50, toplaunch unset", 640, 480, Positions(50, 0, 0, 0), {15, 50}, {537, 50}},
      {"topquit below the edge", 640, 480, Positions(900, 0, 0, 0), {15, 480 - h}, {537, 480 - h}},
      {"all set", 640, 480, Positions(10, 20, 30, 40), {20, 10}, {40, 30}},
      {"action bounded too", 640, 480, Positions(0, 0, 5000, 5000), {15, 447}, {640 - w, 480 - h}},
      {"quit margin mirrored", 400, 300, Positions(0, 100, 0, 0), {100, 267}, {400 - w - 100, 267}},
      {"button wider than the picture", 50, 10, Positions(0, 0, 0, 0), {-38, -23}, {-38, -23}},
      {"largest values", 640, 480, Positions(2147483647, 2147483647, 2147483647, 2147483647),
       {640 - w, 480 - h}, {640 - w, 480 - h}},
  };
  for (const auto& c : cases) {
    const ButtonPlaces p = LayoutButtons(c.W, c.H, w, h, c.s);
    EXPECT_EQ(p.quit, c.quit) << c.name << ": quit at " << p.quit.x << "," << p.quit.y;
    EXPECT_EQ(p.action, c.action) << c.name << ": action at " << p.action.x << "," << p.action.y;
  }
}

// The frame is the window less its client area, 379 - 373 = 6 across and 266 - 241 = 25 down, and
// is added to the picture: 640 + 6 = 646, 480 + 25 = 505.
TEST(SizeForPicture, ClientAreaBecomesThePicture) {
  // Wine's template client area is 373 x 241 inside a 379 x 266 window (frame + caption).
  WindowResize r = SizeForPicture(640, 480, 373, 241, 379, 266);
  EXPECT_TRUE(r.needed);
  EXPECT_EQ(r.width, 646);
  EXPECT_EQ(r.height, 505);
  r = SizeForPicture(200, 100, 373, 241, 379, 266);  // smaller pictures shrink it
  EXPECT_EQ(r.width, 206);
  EXPECT_EQ(r.height, 125);
  r = SizeForPicture(373, 100, 373, 241, 379, 266);  // one side differs: still resized
  EXPECT_TRUE(r.needed);
  EXPECT_EQ(r.width, 379);
  EXPECT_FALSE(SizeForPicture(373, 241, 373, 241, 379, 266).needed);
  r = SizeForPicture(2147483647, 2147483647, 1, 1, 100, 100);  // saturates, never wraps
  EXPECT_EQ(r.width, 2147483647);
}

// One is added to the free space before it is halved, which shows when that space is odd: 33 - 32
// + 1 = 2 gives 1, where plain halving would give 0. An icon larger than the area gets a negative
// place.
TEST(IconPlace, CentredDroppingFractions) {
  EXPECT_EQ(IconPlace(640, 480, 32, 32), (Point{304, 224}));
  EXPECT_EQ(IconPlace(33, 34, 32, 32), (Point{1, 1}));
  EXPECT_EQ(IconPlace(10, 10, 32, 32), (Point{-10, -10}));  // toward zero: -21/2 is -10
}

TEST(DialogTexts, TitleAndActionLabel) {
  EXPECT_EQ(WindowTitle("Vernambrique Multimedia", ""), "Vernambrique Multimedia");
  EXPECT_EQ(WindowTitle("Vernambrique Multimedia", "Les Jardins"),
            "Vernambrique Multimedia - Les Jardins");
  // The caption comes from the settings file, so its percent signs must come through as text and
  // not act as a format.
  EXPECT_EQ(WindowTitle("Vernambrique Multimedia", "100% %s"), "Vernambrique Multimedia - 100% %s");

  LauncherSettings s;
  s.launch = "Lancer";
  s.install = "Installer";
  s.reinstall = "R\xE9installer";
  EXPECT_EQ(ActionLabel(InstallState::Installed, s), "Lancer");
  EXPECT_EQ(ActionLabel(InstallState::NotInstalled, s), "Installer");
  EXPECT_EQ(ActionLabel(InstallState::ProgramMissing, s), "R\xE9installer");
}

// The install directory is joined to the program as it stands, so it must already end with a
// backslash, as InstallDirectoryFromData leaves it. The installer's path is complete beforehand,
// because LoadSettings puts the launcher's directory in front of it.
TEST(Action, TargetAndWorkingDirectory) {
  LauncherSettings s;
  s.program = "Title.exe";
  s.installexe = "D:\\Install\\Setup.exe";
  const struct { InstallState state; const char* target; const char* directory; } cases[] = {
      {InstallState::Installed, "C:\\Jardins\\Title.exe", "C:\\Jardins"},
      {InstallState::NotInstalled, "D:\\Install\\Setup.exe", "D:\\Install"},
      {InstallState::ProgramMissing, "D:\\Install\\Setup.exe", "D:\\Install"},
  };
  for (const auto& c : cases) {
    const std::string target = ActionTarget(c.state, "C:\\Jardins\\", s);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(WorkingDirectory(target), c.directory);
  }
  // The last backslash is dropped with the file name, even at the root of a drive.
  EXPECT_EQ(WorkingDirectory("D:\\Setup.exe"), "D:");
  EXPECT_EQ(WorkingDirectory("C:\\Jardins\\Bin\\Title.exe"), "C:\\Jardins\\Bin");
  EXPECT_EQ(WorkingDirectory("Setup.exe"), "");  // started from the current directory
}

}  // namespace
}  // namespace kx
