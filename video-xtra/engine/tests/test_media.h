#pragma once
// Where the media made by make_media.sh sit, as a Windows path (Wine maps / to Z:\).
#include <string>

inline std::string MediaPath(const char* name) {
  std::string path = std::string("Z:") + KX_ENGINE_MEDIA_DIR + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}
