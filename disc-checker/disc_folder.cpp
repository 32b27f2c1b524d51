#include "disc_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace kx::check {

namespace fs = std::filesystem;

bool FileSystemDisc::Exists() const {
  std::error_code ec;
  return fs::is_directory(root_, ec);
}

std::vector<std::string> FileSystemDisc::Files() const {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator
           it(root_, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    // Any directory entry counts for the launcher's file search; the checker reads files.
    std::string name = it->path().lexically_relative(root_).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    files.push_back(std::move(name));
  }
  return files;
}

namespace {

fs::path Inside(const fs::path& root, const std::string& path) {
  std::string relative = path;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return root / fs::path(relative);
}

}  // namespace

bool FileSystemDisc::IsDirectory(const std::string& path) const {
  std::error_code ec;
  return fs::is_directory(Inside(root_, path), ec);
}

std::optional<std::string> FileSystemDisc::Read(const std::string& path) const {
  // Only regular files are read: a folder, a pipe or a device of the build machine would
  // fail, block or never end. Nothing of a read error escapes as an exception.
  const fs::path file = Inside(root_, path);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(content).str();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace kx::check
