// What the parts of the settings check share while one disc is checked: the disc, the
// settings file as the launcher reads it, its lines, and the report being filled. Each part
// (settings_lines.cpp, settings_values.cpp, picture_check.cpp, dialog_prediction.cpp) adds
// its findings through Add.
#ifndef KX_DISC_CHECKER_CHECK_STATE_H
#define KX_DISC_CHECKER_CHECK_STATE_H

#include <string>
#include <string_view>
#include <vector>

#include "bmp_header.h"
#include "disc_check.h"

namespace kx::check {

enum class Break { None, CrLf, Lf, Cr };

// One line of autorun.inf as people read it (any line break ends it).
struct InfLine {
  std::size_t start = 0, end = 0;  // content, without its line break
  Break before = Break::None;      // the break that ends the previous line
  Break after = Break::None;
  std::string section;             // lowered name of the section it lies in ("" before any)
  // As a "key=value" line: indentation, comment mark, the word before "=" and the value.
  bool keyLike = false;
  bool indented = false;
  bool commented = false;
  std::string word;
  std::string value;
};

std::vector<InfLine> SplitLines(std::string_view text);
// The 1-based line that holds byte `offset`.
int LineOf(const std::vector<InfLine>& lines, std::size_t offset);

// A disc path as Windows finds it: separators either way, letter case ignored.
std::string NormalPath(std::string_view path);

// 'value' and "message" as the findings quote them (UTF-8 of Windows-1252 bytes).
std::string Quote(std::string_view ansi);
std::string QuoteMessage(std::string_view ansi);

// The DOS device (upper case) that a path's file name is, or empty.
std::string DeviceIn(std::string_view path);

struct CheckState {
  CheckState(const DiscFolder& disc, const CheckOptions& options, DiscReport& report);

  const DiscFolder& disc;
  const CheckOptions& options;
  DiscReport& r;
  struct DiscFile {
    std::string normal, name;
  };
  std::vector<DiscFile> files;
  std::string content;    // the whole file
  std::string_view text;  // what the launcher looks keys up in: up to the first NUL
  std::vector<InfLine> lines;
  BmpInfo bitmap;         // the picture, once read

  void Add(std::string_view code, int line, std::string key, std::string text);
  const std::string* FindFile(std::string_view path) const;
  // The line a key's value came from (0 when it came from no line).
  int RowLine(std::string_view key) const;
  // The record's row of a key of kSettingsKeys.
  const SettingRow* Row(std::string_view key) const;
  // A path key's value without the launcher's directory that the launcher puts first.
  std::string OnDisc(const std::string& full) const;
};

// The parts, in the order CheckDisc runs them.
// The lines: encoding, line ends, each key line against the one the launcher reads.
bool CheckEncoding(CheckState& s);  // true for UTF-16, where no line is worth reading
void BuildRows(CheckState& s, const SettingsOutcome& outcome);
void CheckLineEnds(CheckState& s);
void CheckSwallowedLines(CheckState& s);
void CheckKeyLines(CheckState& s);
// The values: what LoadSettings ends with, then each value the launcher will use.
void CheckOutcome(CheckState& s);
void CheckValues(CheckState& s);
// The picture: whether it loads and shows whole, and what it costs to read.
void CheckPicture(CheckState& s);
// The dialog it shows, and the state of the installation where this machine can ask.
void PredictDialog(CheckState& s);
void DescribeInstallState(CheckState& s);

}  // namespace kx::check

#endif
