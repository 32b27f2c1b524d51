// ScaleBilinear24's ways side by side with other scalers and with memcpy of the destination's
// bytes, one thread, at the sizes a capture meets. For each of our ways (ssse3: SSE2 with the
// SSSE3 blends, taken where the processor has SSSE3; sse2: SSE2 alone; plain: table reads)
// prints one ratio a line, the other's time over ours (above 1: ours is faster):
//   capture.scale.<from>_to_<to>.<way>.vs_plain     the same mapping through table reads
//   capture.scale.<from>_to_<to>.<way>.vs_opencv    cv::resize, INTER_LINEAR, 8-bit 3 channels
//   capture.scale.<from>_to_<to>.<way>.vs_rgbscale  libyuv RGBScale, kFilterBilinear
//   capture.scale.<from>_to_<to>.<way>.vs_argbscale libyuv ARGBScale, kFilterBilinear, 4-byte pixels
//   capture.scale.<from>_to_<to>.<way>.vs_swscale   libswscale SWS_BILINEAR, BGR24 to BGR24
//   capture.scale.<from>_to_<to>.<way>.vs_memcpy    memcpy of the destination's bytes (the limit)
// and each way's own time, capture.scale.<from>_to_<to>.<way>.us; the ssse3 way against
// sse2 too. The other libraries are
// there only when KX_SCALE_BENCH_PEERS is set (the native build).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "product_table.h"
#include "scale_bilinear.h"
#include "scale_bilinear_paths.h"

#if KX_SCALE_BENCH_PEERS
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>
#include <libyuv/scale_rgb.h>
#include <libyuv/version.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}
#endif

namespace capture = kx::engine::capture;
using kx::engine::FillProductTable;
using kx::engine::kProductTableEntries;

namespace {

struct Size {
  int w, h;
};
struct Job {
  Size from, to;
  std::string name() const {
    return std::to_string(from.w) + "x" + std::to_string(from.h) + "_to_" + std::to_string(to.w) +
           "x" + std::to_string(to.h);
  }
};

const Job kJobs[] = {
    {{320, 240}, {160, 120}}, {{640, 480}, {320, 240}}, {{320, 240}, {640, 480}},
    {{720, 576}, {80, 60}},   {{352, 288}, {640, 480}}, {{640, 480}, {1024, 768}},
};

int RowBytes(int w, int pixelBytes = 3) { return (pixelBytes * w + 3) & ~3; }

// A frame with some structure (smooth ramps and noise) rather than a constant.
std::vector<uint8_t> Frame(Size s, int pixelBytes = 3) {
  std::vector<uint8_t> f(size_t(RowBytes(s.w, pixelBytes)) * s.h);
  std::mt19937 gen(42);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      uint8_t* p = f.data() + size_t(y) * RowBytes(s.w, pixelBytes) + pixelBytes * x;
      p[0] = uint8_t(x + (gen() & 15));
      p[1] = uint8_t(y * 2);
      p[2] = uint8_t((x ^ y) + (gen() & 7));
      if (pixelBytes == 4) p[3] = 255;
    }
  return f;
}

const int32_t* Table() {
  static const std::vector<int32_t> table = [] {
    std::vector<int32_t> t(kProductTableEntries);
    FillProductTable(t.data());
    return t;
  }();
  return table.data();
}

// Keeps the compiler from dropping work whose result nobody reads.
void Touch(const void* p) {
  static volatile uint8_t sink;
  sink = sink + *static_cast<const volatile uint8_t*>(p);
}

struct Contender {
  std::string name;
  std::function<void()> run;
  bool ours = true;  // one of our ways
  long iterations = 1;
  double best = 1e30;  // seconds a call, fastest repetition
};

double Seconds(const std::function<void()>& run, long iterations) {
  const auto start = std::chrono::steady_clock::now();
  for (long n = 0; n < iterations; ++n) run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each contender's repetitions last about 2 ms; the rounds take the contenders in turn, so
// that a disturbance on a shared machine falls on all of them alike, and each keeps its
// fastest repetition: the least disturbed one. Short repetitions, many rounds: more of
// them escape the disturbances.
void Measure(std::vector<Contender>& contenders) {
  for (Contender& c : contenders) {
    c.run();  // warm caches and lazy set-up
    long n = 1;
    while (Seconds(c.run, n) < 1e-3) n *= 2;
    c.iterations = n * 2;
  }
  for (int round = 0; round < 50; ++round)
    for (Contender& c : contenders) {
      const double t = Seconds(c.run, c.iterations) / double(c.iterations);
      if (t < c.best) c.best = t;
    }
}

// The frames and buffers of one job, kept alive while its contenders run.
struct Buffers {
  std::vector<uint8_t> src, dst, srcArgb, dstArgb, copyFrom;
  explicit Buffers(const Job& job)
      : src(Frame(job.from)),
        dst(size_t(RowBytes(job.to.w)) * job.to.h),
        srcArgb(Frame(job.from, 4)),
        dstArgb(size_t(RowBytes(job.to.w, 4)) * job.to.h),
        copyFrom(dst.size(), 1) {}
};

std::vector<Contender> Contenders(const Job& job, Buffers& b) {
  const Size f = job.from, t = job.to;
  const int sr = RowBytes(f.w), dr = RowBytes(t.w);
  std::vector<Contender> list;
  auto way = [&](const char* name, capture::ScaleFunction scale) {
    list.push_back({name, [=, &b] {
                      scale({b.src.data(), f.w, f.h, sr}, {b.dst.data(), t.w, t.h, dr}, Table());
                      Touch(b.dst.data());
                    }});
  };
  if (capture::ProcessorHasSsse3()) way("ssse3", capture::ScaleBilinear24Ssse3);
  way("sse2", capture::ScaleBilinear24Vector);
  way("plain", capture::ScaleBilinear24Plain);
  list.push_back({"memcpy", [&b] {
                    std::memcpy(b.dst.data(), b.copyFrom.data(), b.dst.size());
                    Touch(b.dst.data());
                  }, false});
#if KX_SCALE_BENCH_PEERS
  list.push_back({"opencv", [=, &b] {
                    const cv::Mat in(f.h, f.w, CV_8UC3, b.src.data(), size_t(sr));
                    cv::Mat out(t.h, t.w, CV_8UC3, b.dst.data(), size_t(dr));
                    cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR);
                    Touch(b.dst.data());
                  }, false});
  list.push_back({"rgbscale", [=, &b] {
                    libyuv::RGBScale(b.src.data(), sr, f.w, f.h, b.dst.data(), dr, t.w, t.h,
                                     libyuv::kFilterBilinear);
                    Touch(b.dst.data());
                  }, false});
  list.push_back({"argbscale", [=, &b] {
                    libyuv::ARGBScale(b.srcArgb.data(), RowBytes(f.w, 4), f.w, f.h,
                                      b.dstArgb.data(), RowBytes(t.w, 4), t.w, t.h,
                                      libyuv::kFilterBilinear);
                    Touch(b.dstArgb.data());
                  }, false});
  std::shared_ptr<SwsContext> sws(sws_getContext(f.w, f.h, AV_PIX_FMT_BGR24, t.w, t.h,
                                                 AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                                 nullptr, nullptr),
                                  sws_freeContext);
  if (sws)
    list.push_back({"swscale", [=, &b] {
                      const uint8_t* in[1] = {b.src.data()};
                      const int inStride[1] = {sr};
                      uint8_t* out[1] = {b.dst.data()};
                      const int outStride[1] = {dr};
                      sws_scale(sws.get(), in, inStride, 0, f.h, out, outStride);
                      Touch(b.dst.data());
                    }, false});
#endif
  return list;
}

}  // namespace

// An argument keeps only the sizes whose name holds it ("720x576").
int main(int argc, char** argv) {
#if KX_SCALE_BENCH_PEERS
  cv::setNumThreads(1);
  std::printf("capture.scale: one thread; OpenCV %s, libyuv %d, libswscale %u.%u.%u\n",
              CV_VERSION, LIBYUV_VERSION, LIBSWSCALE_VERSION_MAJOR, LIBSWSCALE_VERSION_MINOR,
              LIBSWSCALE_VERSION_MICRO);
#else
  std::printf("capture.scale: one thread; ours against the table reads and memcpy\n");
#endif
  for (const Job& job : kJobs) {
    if (argc > 1 && job.name().find(argv[1]) == std::string::npos) continue;
    Buffers buffers(job);
    std::vector<Contender> contenders = Contenders(job, buffers);
    Measure(contenders);
    const std::string base = "capture.scale." + job.name();
    // Each of our ways against the slower ways after it and against everyone else.
    for (size_t n = 0; n < contenders.size() && contenders[n].ours; ++n) {
      const Contender& ours = contenders[n];
      std::printf("%s.%s.us %.2f\n", base.c_str(), ours.name.c_str(), ours.best * 1e6);
      for (size_t m = n + 1; m < contenders.size(); ++m)
        std::printf("%s.%s.vs_%s %.3f\n", base.c_str(), ours.name.c_str(),
                    contenders[m].name.c_str(), contenders[m].best / ours.best);
    }
    std::fflush(stdout);
  }
  return 0;
}
