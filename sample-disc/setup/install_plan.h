#pragma once
// Where the sample installer puts the title, and what the title calls its window.
#include <string>
#include <string_view>

// The maker's folder under Program Files that holds every title of the disc series.
inline constexpr std::string_view kMakerFolder = "Vernambrique";

// <programFiles>\Vernambrique\<name>\, always ending with a backslash. The name is the
// caption, or the program's file name without extension when there is no caption.
// Characters that Windows refuses in a file name become '_', and trailing dots and blanks
// (which Windows would drop silently) are removed, so that the recorded path is the one
// that exists on disk. Returns the empty text when no usable name remains.
std::string InstallDirectory(std::string_view programFiles, std::string_view caption,
                             std::string_view program);

// The file name of `path` (after its last backslash or slash) without its extension:
// the window title by which the launcher recognises a running title ("Jardins.exe" gives
// "Jardins").
std::string WindowTitleFor(std::string_view path);

// `directory` with a backslash at its end, added when missing.
std::string WithFinalBackslash(std::string_view directory);
