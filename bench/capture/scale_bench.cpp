// ScaleBilinear24 against libswscale's SWS_BILINEAR (BGR24 to BGR24) and against memcpy
// of the destination's bytes, at the sizes a capture meets. Prints one ratio a line:
//   capture.scale.<from>_to_<to>.vs_swscale  how many times as fast as libswscale
//   capture.scale.<from>_to_<to>.vs_memcpy   memcpy's time over the scaler's (1 = memcpy speed)
//   capture.scale.<from>_to_<to>.vs_direct   speed-up over the pixel-by-pixel transcription
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "product_table.h"
#include "scale_bilinear.h"
#include "scale_reference.h"

namespace capture = kx::engine::capture;
using kx::engine::FillProductTable;
using kx::engine::kProductTableEntries;

namespace {

struct Size { int w, h; };
struct Job {
  Size from, to;
  std::string name() const {
    return std::to_string(from.w) + "x" + std::to_string(from.h) + "_to_" + std::to_string(to.w) +
           "x" + std::to_string(to.h);
  }
};

const Job kJobs[] = {
    {{320, 240}, {160, 120}},
    {{640, 480}, {320, 240}},
    {{320, 240}, {640, 480}},
    {{720, 576}, {80, 60}},
};

// Rounds the three bytes a pixel up to a multiple of 4, the row padding the frames here use: a
// width of 5 gives 15, then 18 & ~3 = 16. A width of 80 gives 240, with no padding.
int RowBytes(int w) { return (3 * w + 3) & ~3; }

// A frame with some structure (smooth ramps and noise) rather than a constant.
std::vector<uint8_t> Frame(Size s) {
  std::vector<uint8_t> f(size_t(RowBytes(s.w)) * s.h);
  // The fixed seed gives each contender the same pixels for a given size, so their times can be
  // compared.
  std::mt19937 gen(42);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      uint8_t* p = f.data() + size_t(y) * RowBytes(s.w) + 3 * x;
      // The casts wrap modulo 256, so wide frames repeat the ramp: x = 300 with noise 15 gives
      // 315, stored as 59.
      p[0] = uint8_t(x + (gen() & 15));
      p[1] = uint8_t(y * 2);
      p[2] = uint8_t((x ^ y) + (gen() & 7));
    }
  return f;
}

// Built on the first call and kept until the program ends; Ours and Direct read the same table, so
// they differ only in the scaler.
std::vector<int32_t>& Table() {
  static std::vector<int32_t> table = [] {
    std::vector<int32_t> t(kProductTableEntries);
    FillProductTable(t.data());
    return t;
  }();
  return table;
}

void Ours(benchmark::State& state, Job job) {
  const auto src = Frame(job.from);
  std::vector<uint8_t> dst(size_t(RowBytes(job.to.w)) * job.to.h);
  for (auto _ : state) {
    capture::ScaleBilinear24(src.data(), job.from.w, job.from.h, RowBytes(job.from.w), dst.data(),
                             job.to.w, job.to.h, RowBytes(job.to.w), Table().data());
    // These two make the compiler assume the output is read and memory has changed, so it can't
    // drop or merge passes whose result nobody uses.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}

void Direct(benchmark::State& state, Job job) {
  const auto src = Frame(job.from);
  std::vector<uint8_t> dst(size_t(RowBytes(job.to.w)) * job.to.h);
  for (auto _ : state) {
    capture_reference::ScaleBilinear24(src.data(), job.from.w, job.from.h, RowBytes(job.from.w),
                                       dst.data(), job.to.w, job.to.h, RowBytes(job.to.w),
                                       Table().data());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}

void Swscale(benchmark::State& state, Job job) {
  const auto src = Frame(job.from);
  std::vector<uint8_t> dst(size_t(RowBytes(job.to.w)) * job.to.h);
  // The context is made once, outside the timed loop, so libswscale's set-up is not counted
  // against it.
  SwsContext* ctx = sws_getContext(job.from.w, job.from.h, AV_PIX_FMT_BGR24, job.to.w, job.to.h,
                                   AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!ctx) {
    state.SkipWithError("sws_getContext failed");
    return;
  }
  const uint8_t* srcPlanes[1] = {src.data()};
  const int srcStrides[1] = {RowBytes(job.from.w)};
  uint8_t* dstPlanes[1] = {dst.data()};
  const int dstStrides[1] = {RowBytes(job.to.w)};
  for (auto _ : state) {
    // The slice starts at row 0 and has the full source height, so one call scales one whole
    // frame, like one pass of the other scalers.
    sws_scale(ctx, srcPlanes, srcStrides, 0, job.from.h, dstPlanes, dstStrides);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  sws_freeContext(ctx);
}

void Memcpy(benchmark::State& state, Job job) {
  // Counts the destination with its row padding: 160x120 gives 480 * 120 = 57600 bytes.
  const size_t bytes = size_t(RowBytes(job.to.w)) * job.to.h;
  std::vector<uint8_t> src(bytes, 1), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}

// Keeps, for each benchmark, the fastest repetition's mean wall time a pass: on a shared
// machine the fastest one is the least disturbed.
class Collector : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Repetitions also bring aggregate runs (mean, median, deviation); only single repetitions
      // may compete for the fastest, and failed ones are left out.
      if (r.iterations <= 0 || r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      // The accumulated time is in seconds over all iterations of the repetition: 0.05 s over 1000
      // iterations is 50 us a pass.
      const double t = r.real_accumulated_time / double(r.iterations);
      // The bare registered name, without the repetition and minimum-time suffixes of the full
      // one, so that main can look it up by the string it registered.
      const std::string name = r.run_name.function_name;
      auto it = seconds.find(name);
      if (it == seconds.end() || t < it->second) seconds[name] = t;
    }
    // The base class still prints the usual console table.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const Job& job : kJobs) {
    // The registered names, such as capture.scale.320x240_to_160x120.ours, are also the keys of
    // Collector::seconds. The report loop below builds them again, so both places must change
    // together.
    const std::string base = "capture.scale." + job.name();
    for (auto [suffix, fn] : {std::pair{".ours", Ours}, {".swscale", Swscale}, {".memcpy", Memcpy},
                              {".direct", Direct}})
      benchmark::RegisterBenchmark((base + suffix).c_str(), fn, job)->Repetitions(8)->MinTime(0.05);
  }
  // Repetitions of the four contenders take turns, so that a disturbance on this shared
  // machine falls on all of them alike; each keeps its fastest repetition.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Placed right after the program name, ahead of the caller's own flags, so that a later flag on
  // the command line can still override it. The vector points into interleave, which must
  // therefore outlive Initialize.
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  std::printf("capture.scale: -O2, no sanitizers; libswscale %u.%u.%u, SWS_BILINEAR, BGR24 to BGR24\n",
              LIBSWSCALE_VERSION_MAJOR, LIBSWSCALE_VERSION_MINOR, LIBSWSCALE_VERSION_MICRO);
  for (const Job& job : kJobs) {
    const std::string base = "capture.scale." + job.name();
    auto& s = collector.seconds;
    const double ours = s[base + ".ours"];
    // Looking up a name that never ran inserts 0, as when a command-line filter leaves it out.
    // Without a time for the scaler there is nothing to divide by, so the job prints no figures.
    if (ours <= 0) continue;
    std::printf("%s.us %.2f\n", base.c_str(), ours * 1e6);
    // Times are divided by ours, so larger is better for the scaler: 300 us against 100 us prints
    // 3.00. A contender that did not run counts as 0 and prints 0.00.
    std::printf("%s.vs_swscale %.2f\n", base.c_str(), s[base + ".swscale"] / ours);
    std::printf("%s.vs_memcpy %.3f\n", base.c_str(), s[base + ".memcpy"] / ours);
    std::printf("%s.vs_direct %.2f\n", base.c_str(), s[base + ".direct"] / ours);
  }
  return 0;
}
