// The disc check of the sample disc, whole, beside its parts: the launcher's part alone (no
// clip read), the names, the clips; and beside what the clip check cannot go under: reading
// the clip's bytes, and FFmpeg's demuxer alone over them (no decoding). Figures only.
//
// check_disc_bench <work folder> <make-clip.sh>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "clip_check.h"
#include "clip_probe.h"
#include "disc_check.h"
#include "disc_folder.h"
#include "disc_names.h"

namespace fs = std::filesystem;

namespace {

// The sample disc's settings, as its autorun.inf holds them.
const char kInf[] =
    "[autorun]\r\nopen=Autorun.exe\r\nicon=Autorun.exe\r\nlabel=Les Jardins\r\n\r\n"
    "[vernambrique]\r\nprogram=Jardins.exe\r\nregkey=SOFTWARE\\Vernambrique\\Les Jardins\r\n"
    "caption=Les Jardins\r\nquit=Quitter\r\nlaunch=Lancer\r\ninstall=Installer\r\n"
    "reinstall=R\xE9installer\r\ninstallexe=Setup.exe\r\nbitmap=Autorun.bmp\r\n"
    "mutex=VERNAMBRIQUE_JARDINS\r\n";

void Write(const fs::path& path, const std::string& bytes) {
  // Creates the folders on the way, then replaces any earlier file. The unnamed stream closes at
  // the end of its statement, so the bytes are handed over before Write returns.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// An uncompressed 24-bit bitmap in one flat grey. Rows are padded to a multiple of 4 bytes: 640
// pixels take 1920, so 640 x 480 gives 54 + 921600 = 921654 bytes.
std::string Bmp24(int w, int h) {
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string b(54 + std::size_t(stride) * h, '\x40');
  // Stores the value low byte first, as the format wants on any host: 54 becomes 36 00 00 00 in
  // hex.
  auto put32 = [&](int at, unsigned v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  // The fill above covered the header too. Clearing it leaves each field not set below at zero,
  // which for the compression field means none.
  b.replace(0, 54, 54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  put32(2, unsigned(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, unsigned(w));
  put32(22, unsigned(h));
  // Planes and bits a pixel are 16-bit fields; their high bytes are already zero, so the low byte
  // is enough.
  b[26] = 1;
  b[28] = 24;
  return b;
}

// Median milliseconds of `runs` calls.
double Median(int runs, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  // With the 15 runs used here this is index 7, the eighth smallest. The number of runs must be at
  // least 1, and an even number would give the upper of the two middle values.
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const fs::path root = fs::path(argv[1]) / "disc";
  const fs::path clip = root / "Titre" / "Jardins.mpg";
  // The clip is kept in the work folder, so only a run that doesn't find it pays for the script,
  // which gets the target path as its one argument.
  if (!fs::exists(clip)) {
    fs::create_directories(clip.parent_path());
    const std::string make = std::string("'") + argv[2] + "' '" + clip.string() + "'";
    if (std::system(make.c_str()) != 0) return 1;
  }
  Write(root / "autorun.inf", kInf);
  Write(root / "Autorun.bmp", Bmp24(640, 480));
  // Two-byte stubs holding just the executable signature; they can't be run.
  for (const char* exe : {"Autorun.exe", "Setup.exe", "Titre/Jardins.exe"}) Write(root / exe, "MZ");

  const kx::check::FileSystemDisc disc(root);
  // Both clip functions stay at their defaults here, while whole receives the two real ones.
  kx::check::CheckOptions launcherOnly;
  kx::check::CheckOptions whole;
  whole.looksLikeClip = &kx::check::LooksLikeClip;
  whole.probeClip = &kx::check::ProbeClip;
  constexpr int kRuns = 15;
  int status = -1;
  std::size_t clips = 0;
  // The status printed at the end comes from this launcher-only check, while the clip count comes
  // from the whole one.
  const double launcher =
      Median(kRuns, [&] { status = kx::check::CheckDisc(disc, launcherOnly).ExitStatus(); });
  const double all = Median(kRuns, [&] {
    const kx::check::DiscReport r = kx::check::CheckDisc(disc, whole);
    clips = r.clips.size();
  });
  const double names = Median(kRuns, [&] {
    // A fresh report each run, so that findings don't pile up from one run to the next.
    kx::check::DiscReport r;
    kx::check::CheckNames(disc, r);
  });
  const double clipsOnly = Median(kRuns, [&] {
    kx::check::DiscReport r;
    kx::check::CheckClips(disc, whole, r);
  });
  std::string bytes;
  // The bytes outlive the timing so that their number can be printed; a failed read shows there as
  // 0 bytes.
  const double read = Median(kRuns, [&] { bytes = disc.Read("Titre\\Jardins.mpg").value_or(""); });
  // The demuxer alone over the same file: every packet read, none decoded.
  const double demux = Median(kRuns, [&] {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, clip.c_str(), nullptr, nullptr) < 0) return;
    avformat_find_stream_info(input, nullptr);
    // One packet serves the whole file. Each successful read leaves it holding a reference, which
    // must be dropped before the next read or the data would leak.
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) av_packet_unref(packet);
    av_packet_free(&packet);
    avformat_close_input(&input);
  });
#if defined(__SANITIZE_ADDRESS__)
  const char* build = "sanitizers on our code and on every copy and allocation";
#else
  const char* build = "no sanitizers";
#endif
  std::printf("disc_check.sample_disc status %d, %zu clip(s), clip %zu bytes (this build: %s; "
              "FFmpeg's libraries as Debian builds them)\n",
              status, clips, bytes.size(), build);
  std::printf("disc_check.launcher_part_ms %.3f\n", launcher);
  std::printf("disc_check.names_ms %.3f\n", names);
  std::printf("disc_check.clips_ms %.3f\n", clipsOnly);
  std::printf("disc_check.whole_ms %.3f\n", all);
  std::printf("disc_check.whole_over_launcher_part %.1f\n", all / launcher);
  std::printf("disc_check.read_clip_ms %.3f (limit: the clip's bytes read)\n", read);
  std::printf("disc_check.demux_only_ms %.3f (FFmpeg's demuxer alone, no decoding)\n", demux);
  std::printf("disc_check.clips_over_demux_only %.1f\n", clipsOnly / demux);
  return 0;
}
