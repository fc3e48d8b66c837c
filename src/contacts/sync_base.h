// The base copies of a sync: for each card by its UID, the vCard bytes last synced, the vdir
// file's stamp then, and the card record and note file's stamp then. They lie in a private
// directory beside the card file (".LIST.WFL.sync" for LIST.WFL), never in the vdir, which
// others read and write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wren::contacts {

// What tells a file that was rewritten from one that was not: a rename into place gives a
// new inode, a write in place a new time.
struct SyncStamp {
  std::int64_t mtimeNs = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;

  bool present() const { return size >= 0; }
  friend bool operator==(const SyncStamp&, const SyncStamp&) = default;
};

// The stamp of a regular file; not present when there is none.
SyncStamp stampOf(const std::string& path);

struct BaseEntry {
  std::string uid;
  // The vdir file's name, without the directory.
  std::string fileName;
  SyncStamp fileStamp;
  // The card's 208 bytes as the sync left them, and its note file's stamp.
  std::string record;
  SyncStamp noteStamp;
  std::string vcard;
  // What the vdir file held before this program last wrote it, until vdirsyncer has carried
  // it on: the version the server may still have, which a conflict of the two is merged
  // from. Empty when the file is not one this program changed.
  std::string origin;
};

std::string syncDirectoryOf(const std::string& cardFile);

// The base copies; none when there are none yet. A base that cannot be read as it was
// written is a failure (PlatformError): taken for none, every card would look new.
std::vector<BaseEntry> readBase(const std::string& cardFile);
// Replaces the base copies whole, making the directory when it is not there.
void writeBase(const std::string& cardFile, const std::vector<BaseEntry>& entries);

}  // namespace wren::contacts
