/*
 * Turns a finished DiscReport into text, either as a readable report or as JSON put together by
 * hand. HumanReport and JsonReport walk the same data in much the same order: settings, message,
 * dialog, install state, picture, clips and findings. Small helpers format the parts, and the
 * state and severity names are shared, so a change to one shows in both outputs. Text held in the
 * launcher's encoding passes through ShowAnsi on its way out, and ValidUtf8 is applied to the
 * human report as a whole but to each string in the JSON.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ansi_text.h"

namespace kx::check {

namespace {

// These words appear in the human report and as JSON values, so scripts may compare them; whatever
// is neither error nor warning reads as a note.
const char* SeverityName(Severity s) {
  switch (s) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    default: return "note";
  }
}

const char* StateName(InstallState s) {
  switch (s) {
    case InstallState::Installed: return "installed";
    case InstallState::ProgramMissing: return "program missing";
    default: return "not installed";
  }
}

// Fills up with blanks and never cuts: a text already as wide as the column comes back unchanged,
// so callers add their own gap after it.
std::string Pad(std::string s, std::size_t width) {
  // Widths count characters, not UTF-8 bytes.
  std::size_t chars = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "é" (C3 A9) is one
  // character and still lines up.
  for (char c : s) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (chars < width) s.append(width - chars, ' ');
  return s;
}

// The order of the tests matters: a row that was not read carries no origin, and a key written
// with an empty value has a line but fromFile unset, which is the third case.
std::string Source(const SettingRow& row) {
  if (!row.read) return "not read: the launcher stopped before it";
  if (row.fromFile) return "line " + std::to_string(row.line);
  if (row.line) return "default (empty at line " + std::to_string(row.line) + ")";
  return "default";
}

std::string At(const Point& p) { return std::to_string(p.x) + ", " + std::to_string(p.y); }

std::string Json(std::string_view text) {
  // Whatever reaches a report (a folder's name from the command line among it) comes out
  // as valid UTF-8, which a JSON reader requires.
  const std::string utf8 = ValidUtf8(text);
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// For texts in the launcher's encoding. Strings that are UTF-8 already, such as finding texts and
// key names, go straight to Json instead.
std::string JsonAnsi(std::string_view ansi) { return Json(ShowAnsi(ansi)); }

std::string JsonPoint(const Point& p) {
  return "{\"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) + "}";
}

// Where a finding lies: autorun.inf's line, or another file of the disc beside it.
std::string Where(const Finding& f, const std::string& infName) {
  if (f.file.empty()) return infName + (f.line ? ":" + std::to_string(f.line) : std::string());
  const std::size_t slash = infName.find_last_of('/');
  // Paths on the disc may use backslashes. With infName "disc/autorun.inf" the file "img\back.bmp"
  // comes out as "disc/img/back.bmp"; with no folder in infName the path stands alone.
  std::string path = f.file;
  std::replace(path.begin(), path.end(), '\\', '/');
  return (slash == std::string::npos ? std::string() : infName.substr(0, slash + 1)) + path;
}

std::string Fixed(double v, int digits) {
  char text[32];
  // snprintf cuts a number too long for the buffer rather than writing past it.
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// Shared by the present picture and the suggested one, so their two lines compare field by field.
// An uncompressed 640 x 480 picture starts "640 x 480, 24-bit, 921654 bytes".
std::string FormatText(const PictureFormat& f) {
  return std::to_string(f.width) + " x " + std::to_string(f.height) + ", " +
         std::to_string(f.bitsPerPixel) + "-bit" +
         (f.compression == "none" ? std::string() : " " + f.compression) + ", " +
         std::to_string(f.bytes) + " bytes: the dialog after " + Fixed(f.dialogSeconds, 2) + " s";
}

// Where the drive's head moves on the way: the mastering lays the picture after Autorun.exe
// when it is the one its reading order names.
std::string AccessText(const PictureCost& p) {
  if (p.accesses == 0) return "read in one sweep as the disc is mastered";
  return std::to_string(p.accesses) + (p.accesses == 1 ? " access" : " accesses") + " of " +
         Fixed(p.accessSeconds, 2) + " s: the picture does not follow Autorun.exe on the disc";
}

// What the drive reads before the dialog shows, and the same in a smaller format.
std::string PictureText(const DiscReport& r, int driveSpeed) {
  // Without a picture the line is left out altogether; PictureJson writes null in the same case.
  if (!r.picture) return {};
  const PictureCost& p = *r.picture;
  std::string out = "Picture:       " + p.path + ", " + FormatText(p.format) + " at " +
                    std::to_string(driveSpeed) + "x (with " +
                    (p.launcherOnDisc ? "Autorun.exe's " + std::to_string(p.launcherBytes) + " bytes"
                                      : std::string("no Autorun.exe in the folder")) +
                    " and autorun.inf, " + AccessText(p) + ")\n";
  if (p.smaller) {
    const PictureSuggestion& s = *p.smaller;
    out += "  256 colours  " + FormatText(s.format) + "; " +
           (std::isfinite(s.psnr) ? "PSNR " + Fixed(s.psnr, 1) + " dB" : std::string("the same pixels")) +
           ", channel error mean " + Fixed(s.meanError, 1) + ", max " +
           std::to_string(s.maxError) +
           (s.nearlySame ? " (nearly the same picture)" : " (a visible change)") + "\n";
    out += "  make it with " + s.command + "\n";
  }
  return out;
}

// Gives members without braces, so PictureJson can put its own fields before and after them in
// both objects that use it.
std::string JsonFormat(const PictureFormat& f) {
  return "\"format\": " + Json("BMP " + std::to_string(f.bitsPerPixel) + "-bit " + f.compression) +
         ", \"width\": " + std::to_string(f.width) + ", \"height\": " + std::to_string(f.height) +
         ", \"bitsPerPixel\": " + std::to_string(f.bitsPerPixel) +
         ", \"compression\": " + Json(f.compression) + ", \"bytes\": " + std::to_string(f.bytes) +
         ", \"dialogSeconds\": " + Fixed(f.dialogSeconds, 3);
}

// Each return ends in a comma and a line end, because JsonReport writes further members after this
// one.
std::string PictureJson(const DiscReport& r) {
  if (!r.picture) return "  \"picture\": null,\n";
  const PictureCost& p = *r.picture;
  std::string out = "  \"picture\": {\"path\": " + Json(p.path) + ", " + JsonFormat(p.format) +
                    ", \"launcherBytes\": " + std::to_string(p.launcherBytes) +
                    ", \"launcherOnDisc\": " + (p.launcherOnDisc ? "true" : "false") +
                    ", \"settingsBytes\": " + std::to_string(p.settingsBytes) +
                    ", \"accesses\": " + std::to_string(p.accesses) +
                    ", \"accessSeconds\": " + Fixed(p.accessSeconds, 3) + ",\n    \"smaller\": ";
  // The brace after null closes "picture"; the longer form below closes "smaller" and "picture"
  // together.
  if (!p.smaller) return out + "null},\n";
  const PictureSuggestion& s = *p.smaller;
  // Equal pixels have no finite PSNR, which JSON cannot write: null.
  return out + "{" + JsonFormat(s.format) + ", \"psnr\": " +
         (std::isfinite(s.psnr) ? Fixed(s.psnr, 2) : std::string("null")) +
         ", \"meanError\": " + Fixed(s.meanError, 2) + ", \"maxError\": " +
         std::to_string(s.maxError) + ", \"nearlySame\": " + (s.nearlySame ? "true" : "false") +
         ", \"command\": " + Json(s.command) + "}},\n";
}

}  // namespace

// Makes the file-local Json available to other sources, so JSON written elsewhere is escaped by
// the same rules.
std::string JsonText(std::string_view utf8) { return Json(utf8); }

std::string HumanReport(const DiscReport& r, const std::string& infName, int driveSpeed) {
  std::string out = "Settings that Autorun.exe reads from " + infName + " (launcher folder " +
                    ShowAnsi(r.launcherDirectory) + "):\n";
  std::size_t width = 0;
  for (const SettingRow& row : r.rows) width = std::max(width, ShowAnsi(row.value).size());
  // Keeps the column between 5, the length of its heading "value", and 48, so one long path does
  // not push every row's origin far to the right. A longest value of 60 gives 48, and that row
  // simply runs over.
  width = std::min<std::size_t>(std::max<std::size_t>(width, 5), 48);
  // A value longer than the column keeps two blanks before the next one.
  out += "  " + Pad("key", 12) + Pad("value", width) + "  from\n";
  // A key the launcher never reached shows "-", which keeps it apart from one that was read and is
  // empty.
  for (const SettingRow& row : r.rows)
    out += "  " + Pad(row.key, 12) + Pad(row.read ? ShowAnsi(row.value) : "-", width) + "  " +
           Source(row) + "\n";
  out += "\n";
  out += "Message:       " +
         (r.message.empty() ? std::string("none")
                            : "\"" + ShowAnsi(r.message) + "\" (error icon; the launcher ends)") +
         "\n";
  // All the lines of this block, the running title included, depend on a predicted dialog; without
  // one the report goes on with the install state.
  if (r.dialog) {
    const DialogPrediction& d = *r.dialog;
    out += "Dialog:        \"" + ShowAnsi(d.title) + "\", client area " +
           std::to_string(d.clientWidth) + " x " + std::to_string(d.clientHeight) +
           (d.pictureLoads ? " (the picture's size)" : " (the template's; no picture)") + "\n";
    out += "  title        " + std::to_string(d.titleWidth) + " pixels, the title bar shows " +
           std::to_string(d.titleRoom) + "\n";
    if (d.pictureBlackRows > 0)
      out += "  picture      the top " + std::to_string(d.pictureBlackRows) +
             " rows black (its compressed pixels end before them)\n";
    if (!d.pictureLoads)
      out += "  first shows  \"" + ShowAnsi(d.pictureMessage) + "\" (warning icon)\n";
    out += "  buttons      " + std::to_string(d.buttonWidth) + " x " +
           std::to_string(d.buttonHeight) + " pixels in Wine's layout of the template\n";
    out += "  quit         \"" + ShowAnsi(d.quit.label) + "\" at " + At(d.quit.at) + "\n";
    // The button's position is printed once, taken from the first entry; the lines below give what
    // differs by state: label, target and working folder.
    out += "  action       at " + At(d.actions[0].button.at) + ", by installation state:\n";
    for (const ActionPrediction& a : d.actions)
      out += "    " + Pad(StateName(a.state), 17) +
             Pad("\"" + ShowAnsi(a.button.label) + "\"", 15) + " starts " + ShowAnsi(a.target) +
             " in " +
             (a.workingDirectory.empty() ? std::string("the current folder")
                                         : ShowAnsi(a.workingDirectory)) +
             "\n";
    out += "Running title: a window titled \"" + ShowAnsi(r.titleLookedFor) + "\" or the mutex " +
           ShowAnsi(r.settings.mutex) + " keeps the launcher silent\n";
  }
  out += "Install state: " + r.installState + "\n";
  out += PictureText(r, driveSpeed);
  out += ClipsText(r, driveSpeed) + "\n";
  // Follows the "file:line: severity: text" shape that many editors can jump from.
  for (const Finding& f : r.findings)
    out += Where(f, infName) + ": " + SeverityName(f.severity) + ": " + f.text + "\n";
  // Notes are not counted here, so a report with notes alone still ends on the closing phrase for
  // zero errors and zero warnings.
  const int errors = r.Count(Severity::Error), warnings = r.Count(Severity::Warning);
  out += std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
         std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") +
         (errors + warnings ? "" : ": the disc is clean") + "\n";
  // Names and finding texts were joined in as they came, so the whole report is made valid UTF-8
  // at the end.
  return ValidUtf8(out);
}

std::string JsonReport(const DiscReport& r, const std::string& infName, int driveSpeed) {
  std::string out = "{\n  \"file\": " + Json(infName) + ",\n";
  out += "  \"launcherDirectory\": " + JsonAnsi(r.launcherDirectory) + ",\n";
  // The std::string is needed to start the concatenation, as two plain character pointers cannot
  // be added.
  out += "  \"loaded\": " + std::string(r.loaded ? "true" : "false") + ",\n";
  out +=
      "  \"message\": " + (r.message.empty() ? std::string("null") : JsonAnsi(r.message)) + ",\n";
  out += "  \"settings\": [";
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const SettingRow& row = r.rows[i];
    // The comma goes before every element but the first, so none trails after the last, which JSON
    // forbids.
    out += std::string(i ? "," : "") + "\n    {\"key\": " + Json(row.key) +
           ", \"read\": " + (row.read ? "true" : "false");
    // An unread key carries just "key" and "read"; a reader of the JSON has to test "read" before
    // asking for the rest. A source of "default" with a line number means the key is written there
    // but empty.
    if (row.read)
      out += ", \"value\": " + JsonAnsi(row.value) + ", \"source\": " +
             (row.fromFile ? "\"file\"" : "\"default\"") + ", \"line\": " +
             (row.line ? std::to_string(row.line) : "null");
    out += "}";
  }
  out += "\n  ],\n";
  if (r.dialog) {
    const DialogPrediction& d = *r.dialog;
    out += "  \"dialog\": {\n    \"title\": " + JsonAnsi(d.title) +
           ",\n    \"titleWidth\": " + std::to_string(d.titleWidth) +
           ", \"titleRoom\": " + std::to_string(d.titleRoom) +
           ",\n    \"pictureLoads\": " + (d.pictureLoads ? "true" : "false") +
           ", \"pictureBlackRows\": " + std::to_string(d.pictureBlackRows) +
           ",\n    \"pictureMessage\": " +
           (d.pictureLoads || d.pictureMessage.empty() ? std::string("null")
                                                       : JsonAnsi(d.pictureMessage)) +
           ",\n    \"client\": {\"width\": " + std::to_string(d.clientWidth) +
           ", \"height\": " + std::to_string(d.clientHeight) + "}" +
           ",\n    \"button\": {\"width\": " + std::to_string(d.buttonWidth) +
           ", \"height\": " + std::to_string(d.buttonHeight) + "}" +
           ",\n    \"quit\": {\"label\": " + JsonAnsi(d.quit.label) +
           ", \"at\": " + JsonPoint(d.quit.at) + "},\n    \"action\": [";
    // One entry for each installation state, so `actions` must hold three.
    for (int i = 0; i < 3; ++i) {
      const ActionPrediction& a = d.actions[i];
      out += std::string(i ? "," : "") + "\n      {\"state\": " + Json(StateName(a.state)) +
             ", \"label\": " + JsonAnsi(a.button.label) + ", \"at\": " + JsonPoint(a.button.at) +
             ", \"target\": " + JsonAnsi(a.target) + ", \"workingDirectory\": " +
             JsonAnsi(a.workingDirectory) + "}";
    }
    out += "\n    ]\n  },\n";
    // Written only beside a dialog: when "dialog" is null, this member is absent rather than null.
    out += "  \"titleLookedFor\": " + JsonAnsi(r.titleLookedFor) + ",\n";
  } else {
    out += "  \"dialog\": null,\n";
  }
  // With a known state the JSON also gives its name and the install folder; otherwise the text
  // alone says why or what is unclear.
  if (r.installKnown)
    out += "  \"installState\": {\"known\": true, \"state\": " + Json(StateName(*r.installKnown)) +
           ", \"installDirectory\": " + JsonAnsi(r.installDirectory) + ", \"text\": " +
           Json(r.installState) + "},\n";
  else
    out += "  \"installState\": {\"known\": false, \"text\": " + Json(r.installState) + "},\n";
  // This part and the clips come with their own separators, so nothing is added between them, and
  // "findings" has to follow.
  out += PictureJson(r);
  out += ClipsJson(r, driveSpeed);
  out += "  \"findings\": [";
  for (std::size_t i = 0; i < r.findings.size(); ++i) {
    const Finding& f = r.findings[i];
    // Here the file is given as the finding holds it, backslashes included, unlike the joined path
    // that Where makes for people.
    out += std::string(i ? "," : "") + "\n    {\"severity\": " + Json(SeverityName(f.severity)) +
           ", \"line\": " + (f.line ? std::to_string(f.line) : "null") + ", \"code\": " +
           Json(f.code) + ", \"key\": " + (f.key.empty() ? std::string("null") : Json(f.key)) +
           ", \"text\": " + Json(f.text) + ", \"file\": " +
           (f.file.empty() ? std::string("null") : Json(f.file)) + "}";
  }
  // With no findings the bracket closes at once, giving [] on one line.
  out += std::string(r.findings.empty() ? "" : "\n  ") + "],\n";
  // The counts match the human report's last line, and "status" repeats the value of ExitStatus,
  // so a script can read it from the JSON alone.
  out += "  \"errors\": " + std::to_string(r.Count(Severity::Error)) +
         ",\n  \"warnings\": " + std::to_string(r.Count(Severity::Warning)) +
         ",\n  \"status\": " + std::to_string(r.ExitStatus()) + "\n}\n";
  return out;
}

}  // namespace kx::check
