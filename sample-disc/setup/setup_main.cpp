// Setup.exe: the sample disc's installer. It copies the title from the disc's "Titre"
// folder (and the disc's Xtras) to Program Files and records the installation directory
// where the launcher looks for it: HKEY_LOCAL_MACHINE\<regkey>, value "path". The program
// and the key come from the disc's own autorun.inf, so the disc names them in one place.
//
// Setup.exe /S installs without any message box (for scripts and tests); the exit status
// says what happened (SetupStatus).
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "frame.h"
#include "inf_values.h"
#include "install_plan.h"
#include "scoped_win.h"

namespace {

enum SetupStatus {
  kInstalled = 0,
  kNoSettings = 1,   // autorun.inf missing, or without program or regkey
  kCopyFailed = 2,   // a folder or a file could not be made
  kNotRecorded = 3,  // the registry key could not be written
};

const char kSourceFolder[] = "Titre\\";
const char kXtrasFolder[] = "Xtras\\";

struct Outcome {
  SetupStatus status;
  std::string message;  // Windows-1252
};

std::string ModuleDirectory() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n < MAX_PATH ? n : 0);
  return dir.substr(0, dir.find_last_of('\\') + 1);
}

std::string ProgramFilesDirectory() {
  char path[MAX_PATH];
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path)))
    return path;
  return "C:\\Program Files";
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes `dir` (ending with a backslash) and every missing folder above it.
bool MakeDirectories(const std::string& dir) {
  for (size_t at = dir.find('\\', 3); at != std::string::npos; at = dir.find('\\', at + 1)) {
    const std::string part = dir.substr(0, at);
    if (!IsDirectory(part) && !CreateDirectoryA(part.c_str(), nullptr)) return false;
  }
  return true;
}

// Copies every file and folder of `from` into `to` (both ending with a backslash),
// replacing older copies: installing again repairs an installation.
bool CopyTree(const std::string& from, const std::string& to) {
  if (!MakeDirectories(to)) return false;
  WIN32_FIND_DATAA entry;
  const kx::win::UniqueFind find(FindFirstFileA((from + "*").c_str(), &entry));
  if (!find) return true;  // an empty folder
  bool ok = true;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ok = CopyTree(from + name + '\\', to + name + '\\');
    } else {
      const std::string target = to + name;
      // Files from a CD-ROM come read-only; the copy must stay replaceable.
      ok = CopyFileA((from + name).c_str(), target.c_str(), FALSE) &&
           SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  } while (ok && FindNextFileA(find.get(), &entry));
  return ok;
}

bool RecordInstallation(const std::string& regkey, const std::string& dir) {
  kx::win::UniqueRegKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, regkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, key.out(), nullptr) != ERROR_SUCCESS)
    return false;
  return RegSetValueExA(key.get(), "path", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                        static_cast<DWORD>(dir.size() + 1)) == ERROR_SUCCESS;
}

Outcome Install() {
  const std::string discDir = ModuleDirectory();
  std::string inf;
  // Read as the launcher reads it, so that both see the same keys.
  if (!kx::ReadWholeFile(discDir + "autorun.inf", inf))
    return {kNoSettings, "Le fichier " + discDir + "autorun.inf est introuvable."};
  const std::string program = ReadInfValue(inf, "program");
  const std::string regkey = ReadInfValue(inf, "regkey");
  const std::string caption = ReadInfValue(inf, "caption");
  if (program.empty() || regkey.empty())
    return {kNoSettings, "autorun.inf ne donne pas les cl\xE9s program et regkey."};

  const std::string dir = InstallDirectory(ProgramFilesDirectory(), caption, program);
  if (dir.empty() || !CopyTree(discDir + kSourceFolder, dir))
    return {kCopyFailed, "Impossible de copier le titre dans " + dir + "."};
  if (IsDirectory(discDir + kXtrasFolder) && !CopyTree(discDir + kXtrasFolder, dir + kXtrasFolder))
    return {kCopyFailed, "Impossible de copier les Xtras dans " + dir + kXtrasFolder + "."};
  if (GetFileAttributesA((dir + program).c_str()) == INVALID_FILE_ATTRIBUTES)
    return {kCopyFailed, "Le disque ne contient pas " + std::string(kSourceFolder) + program + "."};
  if (!RecordInstallation(regkey, dir))
    return {kNotRecorded, "Impossible d'inscrire l'installation sous HKEY_LOCAL_MACHINE\\" +
                              regkey + " (droits d'administrateur requis)."};

  const std::string name = caption.empty() ? WindowTitleFor(program) : caption;
  return {kInstalled, name + " est install\xE9 dans\n" + dir +
                          "\n\nCe dossier est inscrit dans le registre (valeur path) :\n"
                          "HKEY_LOCAL_MACHINE\\" + regkey};
}

bool IsSilent(const char* commandLine) {
  for (const char* p = commandLine; *p; ++p)
    if ((p[0] == '/' || p[0] == '-') && (p[1] == 'S' || p[1] == 's') &&
        (p[2] == '\0' || p[2] == ' '))
      return true;
  return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const Outcome outcome = Install();
  if (!IsSilent(commandLine))
    MessageBoxA(nullptr, outcome.message.c_str(), "Installation",
                MB_OK | (outcome.status == kInstalled ? MB_ICONINFORMATION : MB_ICONERROR));
  return outcome.status;
}
