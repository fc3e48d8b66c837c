// What the provided transfer programs show while lrzsz works. lrzsz's own messages are read,
// never passed on to the user's terminal: a name the remote chose is the remote's bytes, and
// lrzsz prints it as it stands. The screen is drawn from what the messages tell, every byte of
// theirs as a glyph of the PC character set.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace wren {

// Bytes as PC glyphs, in UTF-8: a control byte shows as its glyph, never acts.
std::string glyphText(std::string_view bytes);

// The bytes that give the progress screen rows 1 to 24 of the user's terminal, cleared in the
// colour the terminal left (its own screen's, when it started the program), and keep row 25,
// its status line, out of the scrolling; and the bytes that give the rows back at the end.
std::string progressScreenStart();
std::string progressScreenEnd();

class TransferProgress {
 public:
  // `title` heads the screen ("DSZ: rz").
  explicit TransferProgress(std::string title) : title_(std::move(title)) {}

  // The size of a file about to be sent, by the name lrzsz will give it.
  void expect(const std::string& name, std::int64_t size) { sizes_[name] = size; }
  // What lrzsz wrote to its messages, at a time in seconds.
  void take(std::string_view messages, double now);
  // How many bytes the line has carried for the transfer so far: the count shown where
  // lrzsz tells none of its own.
  void carried(std::int64_t bytes) { carried_ = bytes; }

  // The screen, drawn from its top left corner: the file, the bytes so far, the rate and the
  // time left.
  std::string screen(double now) const;
  // lrzsz's messages besides its progress, the last few, a line each, as glyphs.
  std::string messages() const;
  const std::string& fileName() const { return name_; }

 private:
  void line(std::string_view text, double now);
  void startFile(std::string_view name, double now);

  std::string title_;
  std::map<std::string, std::int64_t> sizes_;
  std::string partial_;
  std::deque<std::string> messages_;
  std::string name_;
  double fileStart_ = 0;
  std::int64_t carried_ = 0;
  std::int64_t carriedAtStart_ = 0;
  std::int64_t told_ = -1;  // the count lrzsz told for this file; -1 while it told none
  std::int64_t total_ = -1;
};

}  // namespace wren
