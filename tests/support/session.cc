/*
 * Gives the program a simulated clock, scripted keys, a display that keeps frames and a printer
 * that writes to a file, all in a temporary directory. The program's own key fetches drive the
 * script: each one types a key, lets simulated time pass, or throws ScriptEnded when nothing is
 * left. Afterwards a test reads the video memory, the frames or the printed file.
 */
#include "platform/printer/printer.h"
#include "platform/terminal/display.h"
#include "support/session.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cards/label_printer.h"
#include "core/settings.h"

namespace wren::test {

ScriptedKeys& ScriptedKeys::key(Key k) {
  items_.emplace_back(k);
  return *this;
}

ScriptedKeys& ScriptedKeys::text(const std::string& typed) {
  // The cast keeps characters above 127 from turning into negative codes where char is signed.
  for (char c : typed) items_.emplace_back(Key::character(static_cast<std::uint8_t>(c)));
  return *this;
}

ScriptedKeys& ScriptedKeys::idle(double seconds) {
  items_.emplace_back(seconds);
  return *this;
}

bool ScriptedKeys::fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) {
  ++fetches;
  if (items_.empty()) throw ScriptEnded();
  auto& front = items_.front();
  if (auto* k = std::get_if<Key>(&front)) {
    keyboard.type(*k);
    items_.pop_front();
    return true;
  }
  // A reference, so the time still to pass is kept in the script between fetches.
  double& rest = std::get<double>(front);
  // An idle of 1 second with waits of 0.3 passes as 0.3, 0.3, 0.3 and 0.1. The floor of 0.05 keeps
  // a program that polls with no wait from standing still in simulated time.
  double step = std::min(rest, std::max(waitSeconds, 0.05));
  clock.sleep(step);
  rest -= step;
  // Repeated subtraction can leave a tiny remainder, which would otherwise cost one more fetch.
  if (rest <= 1e-9) items_.pop_front();
  return false;
}

void FrameRecorder::present(const VideoMemory& video) {
  // Only a repeat of the last frame is dropped; a screen that changes and comes back is kept
  // again.
  if (frames.empty() || !(frames.back() == video.visible())) frames.push_back(video.visible());
}

bool FrameRecorder::saw(int row, int col, const std::string& text) const {
  for (const Page& page : frames) {
    bool all = true;
    // Rows and columns count from 1, so row 2, column 1 is cell screenCols of the page.
    for (std::size_t i = 0; i < text.size() && all; ++i)
      all = page[static_cast<std::size_t>((row - 1) * screenCols + col - 1) + i].ch ==
            static_cast<std::uint8_t>(text[i]);
    if (all) return true;
  }
  return false;
}

TempDir::TempDir() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "wrenfold-XXXXXX").string();
  // mkdtemp() writes the name it chose over the X's, so the pattern has to be a string it can
  // change.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // The error code keeps the destructor from throwing; the directory is left before it is removed.
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

// The clock starts at 36000 seconds into the day, 10:00, so times on screen are the same in every
// run.
Session::Session() : host(Clock::simulated(Date{1992, 6, 15}, 10 * 3600.0)), program(host) {
  host.keySource = &script;
  host.display = &frames;
  host.printer.setTarget(dir.path() + "/printer.out");
  // As the program does where it makes its host.
  useLabelSheets(host.printer);
}

std::string Session::printed() const {
  std::ifstream in(dir.path() + "/printer.out", std::ios::binary);
  // Without a printed file the stream gives no characters and the result is empty.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Session::rowOfPage(int page, int r, int from, int to) const {
  std::string out;
  for (int c = from; c <= to; ++c) out += static_cast<char>(host.video.at(page, r, c).ch);
  return out;
}

std::string Session::row(int r, int from, int to) const {
  return rowOfPage(host.video.visiblePage(), r, from, to);
}

std::string Session::rowOf(const Page& page, int r, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c)
    out += static_cast<char>(page[static_cast<std::size_t>((r - 1) * screenCols + c - 1)].ch);
  return out;
}

std::uint8_t Session::attr(int r, int c) const {
  return host.video.at(host.video.visiblePage(), r, c).attr;
}

void writeFactorySettings() { saveSettings(Settings{}); }

}  // namespace wren::test
