// cd-drive: serves a disc folder read-only, as a CD-ROM drive of a given speed reads it.
// Every read waits as long as the drive would take (drive_model.h); nothing it serves is kept
// in the kernel's page cache, so each run reads at the drive's speed. The files lie on the
// simulated disc one after the other as an ISO 9660 mastering writes them (each folder's names
// in upper-case order, a folder's files where its name falls, each from a sector's start; the
// files of an --order list first, as the mastering's sort weights put them), so that reading on
// from one file into the next follows on as it does on a pressed disc. One
// line a read goes to the log: when it began, what it cost, which bytes of which file.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "drive_model.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Drive {
  std::string source;
  kx::cd::DriveModel model{kx::cd::DriveFigures{}};
  std::mutex mutex;  // one head: reads are served one at a time
  std::FILE* log = nullptr;
  std::map<std::string, std::uint64_t> places;  // path -> where the file begins on the disc
  std::uint64_t discEnd = 0;
  Clock::time_point origin = Clock::now();
};

constexpr std::uint64_t kSector = 2048;

std::string Upper(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return name;
}

void Place(Drive& drive, const std::string& path, std::uint64_t bytes) {
  if (drive.places.count(path)) return;
  drive.places[path] = drive.discEnd;
  drive.discEnd += (bytes + kSector - 1) / kSector * kSector;
}

// Lays the folder's files on the disc from drive.discEnd on, in the mastering's order.
void LayOut(Drive& drive, const std::string& path) {
  DIR* dir = opendir((drive.source + path).c_str());
  if (!dir) return;
  std::vector<std::pair<std::string, std::string>> names;  // (order, name)
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(Upper(name), name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const auto& entry : names) {
    const std::string child = path + "/" + entry.second;
    struct stat st = {};
    if (lstat((drive.source + child).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      LayOut(drive, child);
    } else if (S_ISREG(st.st_mode)) {
      Place(drive, child, std::uint64_t(st.st_size));
    }
  }
}

Drive& TheDrive() { return *static_cast<Drive*>(fuse_get_context()->private_data); }

std::string Source(const char* path) { return TheDrive().source + path; }

double SecondsSinceMount(Clock::time_point t) {
  return std::chrono::duration<double>(t - TheDrive().origin).count();
}

void* Init(fuse_conn_info*, fuse_config* config) {
  config->direct_io = 1;  // no page cache: every read reaches the drive
  config->kernel_cache = 0;
  config->use_ino = 0;
  return fuse_get_context()->private_data;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  if (lstat(Source(path).c_str(), st) != 0) return -errno;
  st->st_mode &= ~mode_t(0222);  // a pressed disc
  return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  DIR* dir = opendir(Source(path).c_str());
  if (!dir) return -errno;
  while (dirent* entry = readdir(dir)) {
    struct stat st = {};
    st.st_ino = entry->d_ino;
    st.st_mode = mode_t(entry->d_type) << 12;
    if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0))) break;
  }
  closedir(dir);
  return 0;
}

int Open(const char* path, fuse_file_info* info) {
  if ((info->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int fd = open(Source(path).c_str(), O_RDONLY);
  if (fd < 0) return -errno;
  info->fh = std::uint64_t(fd);
  info->direct_io = 1;
  info->keep_cache = 0;
  return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
  const ssize_t got = pread(int(info->fh), buffer, size, offset);
  if (got < 0) return -errno;
  Drive& drive = TheDrive();
  std::lock_guard<std::mutex> lock(drive.mutex);
  auto place = drive.places.find(path);
  if (place == drive.places.end()) {  // came after the mount: at the disc's end
    place = drive.places.emplace(path, drive.discEnd).first;
    drive.discEnd += std::uint64_t(1) << 30;
  }
  const double now = SecondsSinceMount(Clock::now());
  const kx::cd::ReadCost cost =
      drive.model.Serve(place->second + std::uint64_t(offset), std::uint64_t(got), now);
  if (drive.log) {
    std::fprintf(drive.log, "read %.4f %.4f %lld %zd %s %s\n", cost.start, cost.end - cost.start,
                 static_cast<long long>(offset), got,
                 cost.spinUp ? "spin-up" : cost.access ? "access" : cost.buffered ? "buffer" : "follows",
                 path);
    std::fflush(drive.log);
  }
  std::this_thread::sleep_until(drive.origin + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(cost.end)));
  return int(got);
}

int Release(const char*, fuse_file_info* info) {
  close(int(info->fh));
  return 0;
}

int StatFs(const char*, struct statvfs* st) {
  if (statvfs(TheDrive().source.c_str(), st) != 0) return -errno;
  st->f_bfree = st->f_bavail = 0;  // nothing can be written
  return 0;
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--speed Nx] [--access-ms N] [--spin-up-ms N] [--rest-s N] [--buffer-kb N]\n"
               "          [--order FILE] [--log FILE] <disc folder> <mount point>\n"
               "  --speed      1x to 52x, N x 150 KB/s sustained (default 4x)\n"
               "  --access-ms  each read that does not follow the last (default: typical for the speed)\n"
               "  --spin-up-ms the first read after a rest (default 1500)\n"
               "  --rest-s     idle this long, the drive spins down (default 60)\n"
               "  --buffer-kb  the drive's read buffer (default 256)\n"
               "  --order      paths (one a line, from the folder) that lie first on the disc, in order\n"
               "  --log        one line a read served\n",
               program);
  return 2;
}

bool Number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  static Drive drive;
  std::string speedText = "4x", logPath, orderPath;
  double accessMs = -1, spinUpMs = kx::cd::kTypicalSpinUpSeconds * 1000, restS = 60, bufferKb = 256;
  std::vector<std::string> places;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = arg == "--speed" || arg == "--access-ms" || arg == "--spin-up-ms" ||
                        arg == "--rest-s" || arg == "--buffer-kb" || arg == "--log" ||
                        arg == "--order";
    if (valued && i + 1 >= argc) return Usage(argv[0]);
    if (arg == "--speed") speedText = argv[++i];
    else if (arg == "--log") logPath = argv[++i];
    else if (arg == "--order") orderPath = argv[++i];
    else if (arg == "--access-ms") { if (!Number(argv[++i], accessMs)) return Usage(argv[0]); }
    else if (arg == "--spin-up-ms") { if (!Number(argv[++i], spinUpMs)) return Usage(argv[0]); }
    else if (arg == "--rest-s") { if (!Number(argv[++i], restS)) return Usage(argv[0]); }
    else if (arg == "--buffer-kb") { if (!Number(argv[++i], bufferKb)) return Usage(argv[0]); }
    else if (arg.rfind("--", 0) == 0) return Usage(argv[0]);
    else places.push_back(arg);
  }
  const auto speed = kx::cd::ParseSpeed(speedText);
  if (!speed || places.size() != 2) return Usage(argv[0]);

  kx::cd::DriveFigures figures = kx::cd::TypicalDrive(*speed);
  if (accessMs >= 0) figures.accessSeconds = accessMs / 1000;
  figures.spinUpSeconds = spinUpMs / 1000;
  figures.restSeconds = restS;
  figures.bufferBytes = std::uint64_t(bufferKb * 1024);
  drive.model = kx::cd::DriveModel(figures);
  char* source = realpath(places[0].c_str(), nullptr);
  if (!source) {
    std::fprintf(stderr, "cd-drive: %s: %s\n", places[0].c_str(), std::strerror(errno));
    return 1;
  }
  drive.source = source;
  std::free(source);
  if (!orderPath.empty()) {
    std::FILE* order = std::fopen(orderPath.c_str(), "r");
    if (!order) {
      std::fprintf(stderr, "cd-drive: %s: %s\n", orderPath.c_str(), std::strerror(errno));
      return 1;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, order)) {
      std::string path = line;
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
      struct stat st = {};
      if (path.empty() || path[0] == '#' || lstat((drive.source + "/" + path).c_str(), &st) != 0 ||
          !S_ISREG(st.st_mode))
        continue;
      Place(drive, "/" + path, std::uint64_t(st.st_size));
    }
    std::fclose(order);
  }
  LayOut(drive, "");
  if (!logPath.empty() && !(drive.log = std::fopen(logPath.c_str(), "a"))) {
    std::fprintf(stderr, "cd-drive: %s: %s\n", logPath.c_str(), std::strerror(errno));
    return 1;
  }
  std::fprintf(stderr,
               "cd-drive: %s at %dx (%.0f KB/s), access %.0f ms, spin-up %.0f ms, buffer %.0f KB, on %s\n",
               drive.source.c_str(), figures.speed, figures.BytesPerSecond() / 1024,
               figures.accessSeconds * 1000, figures.spinUpSeconds * 1000, bufferKb, places[1].c_str());

  fuse_operations operations = {};
  operations.init = Init;
  operations.getattr = GetAttr;
  operations.readdir = ReadDir;
  operations.open = Open;
  operations.read = Read;
  operations.release = Release;
  operations.statfs = StatFs;
  std::vector<std::string> fuseArgs = {argv[0], places[1], "-f", "-o",
                                       "ro,fsname=cd-drive,subtype=cd-drive,max_threads=8"};
  std::vector<char*> fuseArgv;
  for (std::string& a : fuseArgs) fuseArgv.push_back(a.data());
  drive.origin = Clock::now();
  const int status = fuse_main(int(fuseArgv.size()), fuseArgv.data(), &operations, &drive);
  if (drive.log) std::fclose(drive.log);
  return status;
}
