/*
 * Checks the directory and title rules with tables of plain strings, so no folder or installed
 * program is needed.
 */
#include "install_plan.h"

#include <gtest/gtest.h>

namespace {

// The caption " Jardins... " loses its last blank, then three dots, then the leading blank, which
// leaves "Jardins"; "..." loses everything and gives the empty text.
TEST(InstallDirectory, NamesTheFolderAfterTheCaptionOrTheProgram) {
  struct {
    const char* programFiles;
    const char* caption;
    const char* program;
    const char* expected;
  } cases[] = {
      {"C:\\Program Files", "Les Jardins", "Jardins.exe",
       "C:\\Program Files\\Vernambrique\\Les Jardins\\"},
      {"C:\\Program Files\\", "Les Jardins", "Jardins.exe",
       "C:\\Program Files\\Vernambrique\\Les Jardins\\"},
      {"C:\\Program Files", "", "Jardins.exe", "C:\\Program Files\\Vernambrique\\Jardins\\"},
      {"C:\\Program Files", "", "Bin\\Titre.exe", "C:\\Program Files\\Vernambrique\\Titre\\"},
      // A caption is display text: it must not climb out of the maker's folder or end in
      // a dot that Windows would strip from the real folder name.
      {"C:\\P", "..\\..\\Windows", "A.exe", "C:\\P\\Vernambrique\\.._.._Windows\\"},
      {"C:\\P", "Quoi? Oui: \"x\"", "A.exe", "C:\\P\\Vernambrique\\Quoi_ Oui_ _x_\\"},
      {"C:\\P", " Jardins... ", "A.exe", "C:\\P\\Vernambrique\\Jardins\\"},
      {"C:\\P", "Jardins d'\xE9t\xE9", "A.exe", "C:\\P\\Vernambrique\\Jardins d'\xE9t\xE9\\"},
      {"C:\\P", "...", "A.exe", ""},
      {"", "Les Jardins", "A.exe", ""},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the streamed caption and program tell
  // which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(InstallDirectory(c.programFiles, c.caption, c.program), c.expected)
        << "caption \"" << c.caption << "\", program \"" << c.program << "\"";
}

// The folder part goes before the dot is searched, so "C:\a.b\Titre.v2.exe" loses just ".exe" and
// the dot in "a.b" plays no part.
TEST(WindowTitleFor, IsTheFileNameWithoutExtension) {
  struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\Program Files\\Vernambrique\\Les Jardins\\Jardins.exe", "Jardins"},
      {"Z:/build/disc/Titre/Jardins.EXE", "Jardins"},
      {"Jardins", "Jardins"},
      {"C:\\a.b\\Titre.v2.exe", "Titre.v2"},
      {"C:\\dir\\.hidden", ".hidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowTitleFor(c.path), c.expected) << c.path;
}

}  // namespace
