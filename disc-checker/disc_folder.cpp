#include "disc_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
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

std::optional<std::string> FileSystemDisc::Read(const std::string& path) const {
  std::string relative = path;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  std::ifstream in(root_ / fs::path(relative), std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return content;
}

}  // namespace kx::check
