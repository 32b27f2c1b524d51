// A disc folder on this machine's file system.
#ifndef KX_DISC_CHECKER_DISC_FOLDER_H
#define KX_DISC_CHECKER_DISC_FOLDER_H

#include <filesystem>

#include "disc_check.h"

namespace kx::check {

// Serves a folder of the local file system as a disc: the paths it hands out are relative to
// root_, with backslashes, and are joined to root_ again for each read.
class FileSystemDisc : public DiscFolder {
 public:
  explicit FileSystemDisc(std::filesystem::path root) : root_(std::move(root)) {}
  bool Exists() const;
  std::vector<std::string> Files() const override;
  std::optional<std::string> Read(const std::string& path) const override;
  bool IsDirectory(const std::string& path) const override;

 private:
  std::filesystem::path root_;
};

}  // namespace kx::check

#endif
