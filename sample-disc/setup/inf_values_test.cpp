/*
 * Checks ReadInfValue against a table of small file texts, each with a key and the value expected
 * back. Every row becomes its own named test, so a failure points at the file shape that broke. A
 * missing key and an empty value both yield the empty text, so the table does not tell them apart.
 */
#include "inf_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct InfCase {
  const char* name;
  // A std::string rather than a pointer, because two rows hold a NUL byte: with the s suffix the
  // literal keeps its full length and the bytes after the NUL reach ReadInfValue.
  std::string text;
  const char* key;
  const char* expected;
};

// The installer must find exactly what the launcher finds, or the two would disagree on
// the registry key or the program of one disc.
const InfCase kCases[] = {
    {"plain", "[vernambrique]\r\nprogram=Jardins.exe\r\n", "program", "Jardins.exe"},
    {"key case and blanks", "[x]\r\nPROGRAM \t= Jardins.exe \r\n", "program", "Jardins.exe"},
    {"value keeps its case", "[x]\r\nregkey=SOFTWARE\\Vernambrique\\Les Jardins\r\n", "regkey",
     "SOFTWARE\\Vernambrique\\Les Jardins"},
    {"last line without line end", "[x]\r\ncaption=Les Jardins", "caption", "Les Jardins"},
    {"first line never holds a key", "program=A.exe\r\n[x]\r\n", "program", ""},
    {"indented", "[x]\r\n program=A.exe\r\n\tprogram=B.exe\r\n", "program", ""},
    {"commented out", "[x]\r\n;program=A.exe\r\n", "program", ""},
    {"LF-only lines", "[x]\nprogram=A.exe\nregkey=K\n", "program", ""},
    {"longer key is another key", "[x]\r\ninstallexe=Setup2.exe\r\ninstall=Go\r\n", "install",
     "Go"},
    {"first line wins, any section", "[a]\r\nprogram=A.exe\r\n[vernambrique]\r\nprogram=B.exe\r\n",
     "program", "A.exe"},
    {"empty value", "[x]\r\ncaption=\r\n", "caption", ""},
    {"no equals sign", "[x]\r\nprogram\r\n", "program", ""},
    {"text after NUL unseen", "[x]\r\nregkey=K\r\n\0program=A.exe\r\n"s, "program", ""},
    {"line after NUL unseen", "[x]\r\nregkey=K\0\r\nprogram=A.exe\r\n"s, "program", ""},
    {"Windows-1252 bytes kept", "[x]\r\nreinstall=R\xE9installer\r\n", "reinstall",
     "R\xE9installer"},
    {"value with equals sign", "[x]\r\nregkey=A=B\r\n", "regkey", "A=B"},
};

class ReadInfValueTest : public testing::TestWithParam<InfCase> {};

TEST_P(ReadInfValueTest, FindsWhatTheLauncherFinds) {
  const InfCase& c = GetParam();
  EXPECT_EQ(ReadInfValue(c.text, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadInfValueTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<InfCase>& info) {
                           // Test names may hold only letters, digits and underscores, so "LF-only
                           // lines" becomes LF_only_lines. Two rows must not end up with the same
                           // name after this.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
