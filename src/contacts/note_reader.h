// The note files of a card file's cards, read ahead by a few threads while the caller takes
// them in card order. A note costs an open, a read and a close, each a trip into the kernel
// that waits on nothing else: several at once finish in a fraction of the time one after
// another would take. Each note is read as readNote reads it, into its own place, so
// what a card gets never depends on which thread read it or when.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "contacts/note_files.h"
#include "platform/files/file_batch.h"

namespace wren::contacts {

class NoteReader {
 public:
  // What the caller does with card i's note on the thread that read it, before taking it;
  // it may change the text, or keep nothing of it.
  using AfterRead = std::function<void(std::size_t card, NoteText& note)>;

  // The name of card i's note file, empty for a card whose note is not read; asked on the
  // reading threads.
  using NameOf = std::function<std::string(std::size_t card)>;

  // The notes of cards 0 to cards - 1; each note read is given to afterRead, when there is
  // one. The caller keeps the directory open until the reader is gone.
  NoteReader(const OpenDirectory& directory, std::size_t cards, NameOf nameOf,
             AfterRead afterRead = {});
  ~NoteReader();
  NoteReader(const NoteReader&) = delete;
  NoteReader& operator=(const NoteReader&) = delete;

  // Card i's note, as readNote gives it and afterRead leaves it, empty for a card whose note
  // is not read; waits until then, reading
  // on this thread while any stretch of cards is left that no other has begun. Each card's
  // note is taken once. What the reading threw is thrown here.
  NoteText take(std::size_t card);

 private:
  // Reads the notes of one stretch of cards and marks it done.
  void readStretch(std::size_t stretch);
  // Reads the next stretch no thread has begun; false when none is left.
  bool readNextStretch();

  const OpenDirectory& directory_;
  NameOf nameOf_;
  AfterRead afterRead_;
  std::vector<NoteText> notes_;
  std::size_t stretches_;
  // The next stretch to begin, shared by every reader.
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable stretchDone_;
  // Per stretch, under mutex_: whether its notes are read, and what stopped a read.
  std::vector<char> done_;
  std::vector<std::exception_ptr> failed_;
  // The last stretch the taker found done, so that taking in order locks once a stretch.
  std::size_t known_ = static_cast<std::size_t>(-1);
  std::vector<std::thread> threads_;
};

}  // namespace wren::contacts
