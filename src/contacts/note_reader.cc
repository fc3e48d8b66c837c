#include "contacts/note_reader.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace wren::contacts {

namespace {

// Cards a thread reads the notes of at a time: few enough that the taker seldom waits for
// the first, enough that the threads seldom meet over the next.
constexpr std::size_t stretchCards = 64;
// Past this many, more readers shorten the wait little and take a large machine's processors.
constexpr unsigned mostReaders = 8;

// The processors this program may run on: threads beyond them would only take turns.
unsigned processorsToRunOn() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

NoteReader::NoteReader(const OpenDirectory& directory, std::size_t cards, NameOf nameOf,
                       AfterRead afterRead)
    : directory_(directory),
      nameOf_(std::move(nameOf)),
      afterRead_(std::move(afterRead)),
      notes_(cards),
      stretches_((cards + stretchCards - 1) / stretchCards),
      done_(stretches_, 0),
      failed_(stretches_) {
  // A file of a stretch or two is read by the taker alone; the taker is one of the readers.
  if (stretches_ < 3) return;
  const unsigned readers = std::min(mostReaders, processorsToRunOn());
  try {
    for (unsigned t = 1; t < readers; ++t)
      threads_.emplace_back([this] {
        // Threads that share one table of open files wait on its lock at every open and
        // close; a copy of its own, holding the directory, lets each go at its own pace.
        // Where the system refuses, the table stays shared, only slower. (ThreadSanitizer,
        // which knows one table a process, takes one number in two tables for one file.)
        ::unshare(CLONE_FILES);
        while (readNextStretch()) {
        }
      });
  } catch (const std::system_error&) {
    // No thread to be had: the taker reads what the threads made do not.
  }
}

NoteReader::~NoteReader() {
  // A taker gone early (a failure) leaves the rest unread.
  next_.store(stretches_);
  for (std::thread& t : threads_) t.join();
}

bool NoteReader::readNextStretch() {
  const std::size_t stretch = next_.fetch_add(1);
  if (stretch >= stretches_) return false;
  readStretch(stretch);
  return true;
}

void NoteReader::readStretch(std::size_t stretch) {
  std::exception_ptr failure;
  try {
    const std::size_t first = stretch * stretchCards;
    const std::size_t end = std::min(notes_.size(), first + stretchCards);
    // All the notes first, then what is done with them: each loop stays in the caches.
    bool named[stretchCards] = {};
    for (std::size_t i = first; i < end; ++i) {
      const std::string name = nameOf_(i);
      named[i - first] = !name.empty();
      if (named[i - first]) notes_[i] = readNote(directory_, name);
    }
    if (afterRead_)
      for (std::size_t i = first; i < end; ++i)
        if (named[i - first]) afterRead_(i, notes_[i]);
  } catch (...) {
    failure = std::current_exception();
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_[stretch] = 1;
    failed_[stretch] = failure;
  }
  stretchDone_.notify_all();
}

NoteText NoteReader::take(std::size_t card) {
  const std::size_t stretch = card / stretchCards;
  if (stretch != known_) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_[stretch]) {
      if (next_.load() < stretches_) {
        // Rather than wait, this thread reads the next stretch no other has begun.
        lock.unlock();
        readNextStretch();
        lock.lock();
      } else {
        stretchDone_.wait(lock);
      }
    }
    if (failed_[stretch]) std::rethrow_exception(failed_[stretch]);
    known_ = stretch;
  }
  return std::move(notes_[card]);
}

}  // namespace wren::contacts
