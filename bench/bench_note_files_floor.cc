// What the file system itself costs for a note file per card, with nothing of the program in
// it: 30,000 small files made, moved into another directory, and read back, each by the
// plainest calls. An import or export of 30,000 contacts with a note each cannot be faster
// than these, whatever it does around them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"

namespace wren {
namespace {

constexpr int notes = 30000;
const std::string text = "Email: person@example.org";

std::vector<std::string> noteNames() {
  std::vector<std::string> names;
  for (int i = 0; i < notes; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d-%02d-%02d.%d", i / 3600 % 24, i / 60 % 60, i % 60,
                  1 + i / 86400 + i % 300);
    names.emplace_back(name);
  }
  return names;
}

void makeAll(const std::string& directory, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const int fd = ::open((directory + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) continue;
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::close(fd);
  }
}

void BM_MakeNoteFiles(benchmark::State& state) {
  bench::ScratchDirectory scratch;
  const std::vector<std::string> names = noteNames();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all("notes");
    ::mkdir("notes", 0755);
    ::sync();
    state.ResumeTiming();
    makeAll("notes/", names);
  }
}

void BM_MoveNoteFilesIn(benchmark::State& state) {
  bench::ScratchDirectory scratch;
  const std::vector<std::string> names = noteNames();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all("aside");
    std::filesystem::remove_all("cards");
    ::mkdir("aside", 0755);
    ::mkdir("cards", 0755);
    makeAll("aside/", names);
    ::sync();
    state.ResumeTiming();
    for (const std::string& name : names) ::rename(("aside/" + name).c_str(), ("cards/" + name).c_str());
  }
}

void BM_ReadNoteFiles(benchmark::State& state) {
  bench::ScratchDirectory scratch;
  const std::vector<std::string> names = noteNames();
  ::mkdir("notes", 0755);
  makeAll("notes/", names);
  char buffer[1024];
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& name : names) {
      const int fd = ::open(("notes/" + name).c_str(), O_RDONLY);
      if (fd < 0) continue;
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      bytes += got > 0 ? static_cast<std::size_t>(got) : 0;
      ::close(fd);
    }
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_MakeNoteFiles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MoveNoteFilesIn)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadNoteFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
