// Converting a list of 100,000 old records against a plain copy of the same bytes through one
// large buffer: the conversion should stay within a small multiple of the copy, progress row
// and all.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "convert/converter.h"
#include "convert/legacy_record.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/terminal/display.h"
#include "platform/terminal/renderer.h"

namespace {

constexpr int benchRecords = 100'000;

// A directory holding the old list, removed when the program ends.
struct Fixture {
  std::string dir;
  std::string source;
  std::int64_t bytes = 0;

  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wren-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    source = dir + "/LIST.DAT";
    std::string data;
    data.reserve(static_cast<std::size_t>(benchRecords) * wren::legacyRecordLength);
    for (int i = 0; i < benchRecords; ++i) {
      std::string r = wren::fitToWidth("Person " + std::to_string(i), 30) +
                      wren::fitToWidth(std::to_string(i) + " Main Street", 30) +
                      wren::fitToWidth("Springfield", 15) + (i % 3 ? "IL 62701" : "62701   ") +
                      wren::fitToWidth("555-0100", 14) + wren::fitToWidth("555-0199", 14) +
                      wren::fitToWidth("met at the fair", 40);
      data += r;
    }
    wren::writeWholeFile(source, data);
    bytes = static_cast<std::int64_t>(data.size());
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Renders every frame as the real terminal would, and counts them.
struct RenderingDisplay : wren::Display {
  wren::TerminalModel shown;
  wren::RenderOptions options;
  std::size_t frames = 0;
  std::size_t bytes = 0;
  void present(const wren::VideoMemory& video) override {
    ++frames;
    bytes += wren::renderFrame(shown, video.visible(), video.cursor(), options).size();
  }
  void bell() override {}
};

// The source copied with plain system calls. Made durable, as the converter writes its card
// file, the copy is written beside its place, flushed to the disk, renamed into place, and
// the directory flushed.
void plainCopy(benchmark::State& state, bool durable) {
  Fixture& f = fixture();
  const std::string copy = f.dir + "/COPY.DAT";
  const std::string written = durable ? copy + ".NEW" : copy;
  std::string buffer(static_cast<std::size_t>(f.bytes), '\0');
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(copy.c_str());
    state.ResumeTiming();
    const int in = ::open(f.source.c_str(), O_RDONLY);
    const int out = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    std::size_t got = 0;
    for (ssize_t n; got < buffer.size() && (n = ::read(in, &buffer[got], buffer.size() - got)) > 0;)
      got += static_cast<std::size_t>(n);
    for (std::size_t put = 0; put < got;) {
      const ssize_t n = ::write(out, buffer.data() + put, got - put);
      if (n <= 0) break;
      put += static_cast<std::size_t>(n);
    }
    if (durable) ::fsync(out);
    ::close(in);
    ::close(out);
    if (durable) {
      ::rename(written.c_str(), copy.c_str());
      const int dir = ::open(f.dir.c_str(), O_RDONLY | O_DIRECTORY);
      ::fsync(dir);
      ::close(dir);
    }
    if (got != buffer.size()) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_PlainCopy(benchmark::State& state) { plainCopy(state, false); }
void BM_PlainDurableCopy(benchmark::State& state) { plainCopy(state, true); }

void BM_ConvertCardFile(benchmark::State& state) {
  Fixture& f = fixture();
  const wren::ConversionFiles files{f.source, f.dir + "/LIST.WFL"};
  wren::Host host(wren::Clock::real());
  RenderingDisplay display;
  host.display = &display;
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(files.target.c_str());
    state.ResumeTiming();
    if (wren::convertRecords(host, files) != benchRecords) state.SkipWithError("short conversion");
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(display.frames), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDurableCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertCardFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
