#include "convert/converter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "convert/legacy_record.h"
#include "convert/line_input.h"
#include "platform/error.h"
#include "platform/files/card_lock.h"
#include "platform/files/files.h"
#include "platform/files/leftovers.h"
#include "platform/host.h"

namespace wren {

namespace {

// Puts text into the cells of a row of the drawing page, in the current colour. The progress
// row is rewritten for every record, so it is written straight into its cells.
void putText(VideoMemory& video, int row, int col, std::string_view text) {
  Cell* cell = &video.at(video.drawingPage(), row, col);
  for (char c : text) *cell++ = Cell{static_cast<std::uint8_t>(c), video.attribute()};
}

// Rewrites the progress row for record n. A count of six digits or more would run into
// "TRANSFERRED", which then moves right to keep every digit in view.
void showProgress(VideoMemory& video, std::int64_t n) {
  putText(video, 3, 1, "RECORD:");
  char number[24] = {' '};
  char* end = std::to_chars(number + 1, number + sizeof number - 1, n).ptr;
  const int digits = static_cast<int>(end - number) - 1;
  *end++ = ' ';
  putText(video, 3, 10, std::string_view(number, static_cast<std::size_t>(end - number)));
  const int col = std::max(16, 11 + digits);
  putText(video, 3, col, "TRANSFERRED");
  video.locate(3, col + 11);
}

// Sends the progress row to the terminal at a bounded rate: drawing it costs next to nothing,
// but sending it for every record would cost more than the conversion itself. The clock is
// read only every few hundred records, for the same reason.
class ProgressPacer {
 public:
  explicit ProgressPacer(Host& host) : host_(host), last_(host.clock.timeOfDay()) {}

  void recordDone() {
    if (++sinceCheck_ < recordsPerCheck) return;
    sinceCheck_ = 0;
    const double now = host_.clock.timeOfDay();
    // The time of day starts again at midnight; a step back counts as due.
    if (now - last_ >= interval || now < last_) {
      host_.flush();
      last_ = now;
    }
  }

 private:
  static constexpr int recordsPerCheck = 256;
  static constexpr double interval = 0.05;

  Host& host_;
  double last_;
  int sinceCheck_ = 0;
};

// Refuses a name with nothing before its extension (an empty input, "../LIST"): the old system
// rejected such names, and here they would quietly make hidden files.
void checkBaseName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t stem = slash == std::string::npos ? 0 : slash + 1;
  if (name.compare(stem, std::string::npos, ".DAT") == 0 ||
      name.compare(stem, std::string::npos, ".WFL") == 0)
    throw PlatformError(err::badFileName, "open " + name + ": bad file name");
}

}  // namespace

ConversionFiles conversionFilesFor(std::string_view typed) {
  const std::string base(typed.substr(0, typed.find('.')));
  return {base + ".DAT", base + ".WFL"};
}

namespace {

// Writes every record of the source, converted, into the replacement.
void convertInto(Host& host, const FileHandle& source, std::int64_t count, FileReplacement& target) {
  ProgressPacer pacer(host);
  constexpr std::int64_t stretch = 4096;
  std::string chunk;
  for (std::int64_t first = 1; first <= count; first += stretch) {
    const std::int64_t records = std::min(stretch, count - first + 1);
    chunk.resize(static_cast<std::size_t>(records * legacyRecordLength));
    const std::size_t got =
        source.readAt((first - 1) * legacyRecordLength, chunk.data(), chunk.size());
    // The missing bytes of a last partial record are spaces.
    std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(got), chunk.end(), ' ');
    for (std::int64_t i = 0; i < records; ++i) {
      const LegacyCardRecord old = LegacyCardRecord::fromWhole(std::string_view(chunk).substr(
          static_cast<std::size_t>(i * legacyRecordLength), legacyRecordLength));
      target.append(toCardRecord(old).data(), cardRecordLength);
      showProgress(host.video, first + i);
      pacer.recordDone();
    }
  }
}

// After a failure the progress row would claim records that never reached the disk (they
// were gathered for a large write): it says instead how many had been written, and that the
// card file stayed as it was, since the new one is never put in its place.
void showFailedCount(VideoMemory& video, const FileReplacement& target, const std::string& name) {
  std::string text = "RECORDS WRITTEN BEFORE THE ERROR: " +
                     std::to_string(target.bytesWritten() / cardRecordLength) + " - " + name +
                     " UNCHANGED";
  text.resize(screenCols, ' ');
  putText(video, 3, 1, text);
}

}  // namespace

std::int64_t convertRecords(Host& host, const ConversionFiles& files) {
  checkBaseName(files.source);
  checkBaseName(files.target);
  // Read as it is: a list that is not there is reported, never made.
  FileHandle source;
  source.open(files.source, O_RDONLY);
  const std::int64_t count = legacyRecordCount(source.length());
  // One writer per card file: a card file another program has open is not replaced under it.
  const bool targetExisted = nameTaken(files.target);
  CardFileLock lock;
  try {
    lock.lockOrRefuse(files.target);
  } catch (const PlatformError&) {
    putText(host.video, 3, 1, "CARD FILE IN USE");
    throw;
  }
  try {
    // The card file is written anew and renamed into place at the end, so an older file of
    // that name is replaced whole (no stale cards left past the new ones) and a failure or a
    // stop part-way leaves it as it was.
    FileReplacement target(files.target);
    try {
      convertInto(host, source, count, target);
      lock.commit(target);
    } catch (const PlatformError&) {
      showFailedCount(host.video, target, files.target);
      throw;
    }
  } catch (const PlatformError&) {
    // The lock made an empty card file where there was none; it goes again.
    if (!targetExisted && regularFileLength(files.target) == 0) ::unlink(files.target.c_str());
    throw;
  }
  host.flush();
  return count;
}

std::int64_t convertCardFile(Host& host) {
  VideoMemory& video = host.video;
  video.setColour(11, 1);
  video.setTextView(1, 24);
  video.clearScreen();
  video.locate(1, 1);
  video.setCursorShape(7, 7);  // an underline: the cell's bottom scan line
  video.showCursor(true);
  // What a conversion or the program stopped part-way left here goes first.
  finishLeftovers(findLeftovers());
  video.print("Enter Data FileName.Ext  ");
  const std::string typed = readLine(host);
  try {
    return convertRecords(host, conversionFilesFor(typed));
  } catch (const PlatformError& e) {
    if (e.number() != err::fileNotFound) throw;
    // Said where the count would have stood; the last screen stays after the program ends.
    putText(video, 3, 1, "FILE NOT FOUND");
    throw;
  }
}

}  // namespace wren
