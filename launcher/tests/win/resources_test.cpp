// Autorun.exe's resources as the platform reads them: string bytes in Windows-1252, the
// dialog template, the icon group and the manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher_texts.h"
#include "resource.h"
#include "test_paths.h"

namespace {

class AutorunResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(kx::test::AutorunExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << kx::test::AutorunExe();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  std::string Resource(LPCSTR type, LPCSTR name, WORD language = 0) {
    HRSRC r = language ? FindResourceExA(module_, type, name, language)
                       : FindResourceA(module_, name, type);
    if (!r) return {};
    const void* data = LockResource(LoadResource(module_, r));
    return std::string(static_cast<const char*>(data), SizeofResource(module_, r));
  }
  HMODULE module_ = nullptr;
};

TEST_F(AutorunResources, StringsComeOutAsWindows1252Bytes) {
  const struct { UINT id; const char* bytes; } cases[] = {
      {IDS_INF_NOT_FOUND, "Autorun.inf non trouv\xE9."},
      {IDS_NO_SECTION, "Autorun.inf ne contient pas de section [Vernambrique]."},
      {IDS_NOT_FOUND, "non trouv\xE9."},
      {IDS_KEY_NOT_FOUND, "non trouv\xE9 dans autorun.inf."},
      {IDS_APP_TITLE, "Vernambrique Multimedia"},
  };
  for (const auto& c : cases) {
    char buffer[256] = {};
    const int n = LoadStringA(module_, c.id, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), c.bytes) << "string " << c.id;
  }
}

// The string table and the C++ table that the disc checker uses come from the same rows;
// the resource compiler and the C++ compiler must read each row's escapes alike.
TEST_F(AutorunResources, StringTableMatchesTheLauncherTextsTable) {
  for (const kx::LauncherText& t : kx::kLauncherTexts) {
    char buffer[256] = {};
    const int n = LoadStringA(module_, t.id, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), t.text) << "string " << t.id;
  }
}

// Reads the little-endian fields of an extended dialog template in order.
struct TemplateReader {
  const std::string& data;
  std::size_t at = 0;
  template <class T> T Get() {
    T v{};
    if (at + sizeof v <= data.size()) std::memcpy(&v, data.data() + at, sizeof v);
    at += sizeof v;
    return v;
  }
  std::wstring Text() {  // a string, or 0xFFFF and an ordinal given as "#n"
    if (Get<WORD>() == 0xFFFF) return L"#" + std::to_wstring(Get<WORD>());
    at -= 2;
    std::wstring s;
    for (WCHAR c; (c = Get<WCHAR>()) != 0 && at <= data.size();) s += c;
    return s;
  }
  void AlignToDword() { at = (at + 3) & ~std::size_t(3); }
};

TEST_F(AutorunResources, DialogTemplate) {
  const std::string t = Resource(RT_DIALOG, MAKEINTRESOURCEA(IDD_AUTORUN_DIALOG),
                                 MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH));
  ASSERT_FALSE(t.empty()) << "template 102, French";
  TemplateReader r{t};
  EXPECT_EQ(r.Get<WORD>(), 1);       // dlgVer
  EXPECT_EQ(r.Get<WORD>(), 0xFFFF);  // an extended template
  r.Get<DWORD>();                    // help id
  EXPECT_EQ(r.Get<DWORD>(), DWORD(WS_EX_APPWINDOW));
  EXPECT_EQ(r.Get<DWORD>(), DWORD(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER |
                                  DS_SETFONT));  // no system menu, no boxes
  EXPECT_EQ(r.Get<WORD>(), 2);  // controls
  EXPECT_EQ(r.Get<short>(), 0);
  EXPECT_EQ(r.Get<short>(), 0);
  EXPECT_EQ(r.Get<short>(), 213);
  EXPECT_EQ(r.Get<short>(), 148);
  EXPECT_EQ(r.Text(), L"");  // no menu
  EXPECT_EQ(r.Text(), L"");  // the dialog class
  EXPECT_EQ(r.Text(), L"Autorun");
  EXPECT_EQ(r.Get<WORD>(), 8);    // points
  EXPECT_EQ(r.Get<WORD>(), 400);  // normal weight
  EXPECT_EQ(r.Get<BYTE>(), 0);    // not italic
  EXPECT_EQ(r.Get<BYTE>(), DEFAULT_CHARSET);
  EXPECT_EQ(r.Text(), L"MS Sans Serif");

  const struct {
    DWORD style;
    short x, y, cx, cy;
    DWORD id;
    const wchar_t* text;
  } controls[] = {
      {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 156, 127, 50, 14, IDC_ACTION, L"Installer"},
      {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 7, 127, 50, 14, IDC_QUIT, L"Quitter"},
  };
  for (const auto& c : controls) {
    r.AlignToDword();
    r.Get<DWORD>();  // help id
    EXPECT_EQ(r.Get<DWORD>(), 0u);
    EXPECT_EQ(r.Get<DWORD>(), c.style);
    EXPECT_EQ(r.Get<short>(), c.x);
    EXPECT_EQ(r.Get<short>(), c.y);
    EXPECT_EQ(r.Get<short>(), c.cx);
    EXPECT_EQ(r.Get<short>(), c.cy);
    EXPECT_EQ(r.Get<DWORD>(), c.id);
    const std::wstring cls = r.Text();
    EXPECT_TRUE(cls == L"#128" || cls == L"Button" || cls == L"BUTTON");
    EXPECT_EQ(r.Text(), c.text);
    EXPECT_EQ(r.Get<WORD>(), 0);  // no creation data
  }
  EXPECT_LE(r.at, t.size());
}

TEST_F(AutorunResources, IconGroupHoldsTwoAndSixteenColourImages) {
  const std::string g = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(IDI_AUTORUN));
  ASSERT_GE(g.size(), 6u + 2 * 14u);
  TemplateReader r{g};
  EXPECT_EQ(r.Get<WORD>(), 0);
  EXPECT_EQ(r.Get<WORD>(), 1);  // icons
  ASSERT_EQ(r.Get<WORD>(), 2);
  int colours[2];
  for (int& c : colours) {
    EXPECT_EQ(r.Get<BYTE>(), 32);
    EXPECT_EQ(r.Get<BYTE>(), 32);
    c = r.Get<BYTE>();
    r.Get<BYTE>();
    r.Get<WORD>();
    r.Get<WORD>();
    r.Get<DWORD>();
    const WORD id = r.Get<WORD>();
    EXPECT_FALSE(Resource(RT_ICON, MAKEINTRESOURCEA(id)).empty()) << "image " << id;
  }
  EXPECT_EQ(colours[0], 2);
  EXPECT_EQ(colours[1], 16);

  // The platform picks an image from the group and builds a 32 x 32 icon of it.
  HICON icon = static_cast<HICON>(
      LoadImageA(module_, MAKEINTRESOURCEA(IDI_AUTORUN), IMAGE_ICON, 32, 32, 0));
  EXPECT_NE(icon, nullptr);
  if (icon) DestroyIcon(icon);
}

TEST_F(AutorunResources, ManifestRunsAsInvoker) {
  const std::string m = Resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
  EXPECT_NE(m.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << m;
}

}  // namespace
