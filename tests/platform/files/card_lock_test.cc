/*
 * Checks that a CardFileLock gives a card file to one holder at a time and that a FileStamp tells
 * when the file has changed. A file replaced under lock is committed through the holder, so that
 * the lock passes to the new file that now has the name. The locks in a test contend with each
 * other although they belong to one process.
 */
#include "platform/files/card_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/files/files.h"
#include "support/session.h"

namespace wren {
namespace {

TEST(CardFileLock, OneHolderAtATime) {
  test::TempDir dir;
  CardFileLock first;
  ASSERT_TRUE(first.tryLock("CARDS.WFL"));
  EXPECT_TRUE(first.held());
  EXPECT_TRUE(fileExists("CARDS.WFL"));  // made empty when missing, as the card file is
  EXPECT_EQ(fileLength("CARDS.WFL"), 0);
  CardFileLock second;
  EXPECT_FALSE(second.tryLock("CARDS.WFL"));
  EXPECT_FALSE(second.held());
  EXPECT_FALSE(second.tryLock("cards.wfl"));  // the same file in another letter case
  first.release();
  EXPECT_TRUE(second.tryLock("CARDS.WFL"));
  {
    // Moving hands the lock over without letting it go: first still fails inside this block, and
    // succeeds once moved is destroyed at its end.
    CardFileLock moved = std::move(second);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(first.tryLock("CARDS.WFL"));
  }
  EXPECT_TRUE(first.tryLock("CARDS.WFL"));  // gone with the object
}

TEST(CardFileLock, GoesWithTheReplacementToTheNewFile) {
  test::TempDir dir;
  writeWholeFile("CARDS.WFL", "old");
  CardFileLock holder;
  ASSERT_TRUE(holder.tryLock("CARDS.WFL"));
  {
    FileReplacement replacement("CARDS.WFL");
    replacement.append("new");
    holder.commit(replacement);
  }
  EXPECT_EQ(readWholeFile("CARDS.WFL"), "new");
  CardFileLock other;
  EXPECT_FALSE(other.tryLock("CARDS.WFL"));
  holder.release();
  EXPECT_TRUE(other.tryLock("CARDS.WFL"));
}

TEST(CardFileLock, AWaiterEndsOnTheFileThatHasTheName) {
  test::TempDir dir;
  writeWholeFile("CARDS.WFL", "old");
  CardFileLock holder;
  ASSERT_TRUE(holder.tryLock("CARDS.WFL"));
  std::atomic<bool> taken = false;
  CardFileLock waiter;
  std::thread thread([&] {
    waiter.lock("CARDS.WFL");
    taken = true;
  });
  // The waiter waits on the old file; the holder replaces it and lets go.
  FileReplacement replacement("CARDS.WFL");
  replacement.append("new");
  holder.commit(replacement);
  // This holds however late the thread starts: the old file was locked until the replacement, and
  // the new one is locked by the same holder.
  EXPECT_FALSE(taken);
  holder.release();
  // After the join no other thread touches waiter, so it can be read here.
  thread.join();
  EXPECT_TRUE(waiter.held());
  CardFileLock third;
  EXPECT_FALSE(third.tryLock("CARDS.WFL"));  // the waiter's lock is on the new file
}

TEST(FileStamp, TellsEveryChangeOfTheContents) {
  test::TempDir dir;
  writeWholeFile("CARDS.WFL", std::string(208, 'a'));
  const FileStamp read = stampOfFile("CARDS.WFL");
  EXPECT_TRUE(read.exists);
  EXPECT_EQ(read.size, 208);
  EXPECT_EQ(stampOfFile("CARDS.WFL"), read);
  FileHandle handle;
  handle.open("CARDS.WFL", O_RDONLY);
  EXPECT_EQ(stampOfDescriptor(handle.fd()), read);

  appendToFile("CARDS.WFL", std::string(208, 'b'));
  EXPECT_NE(stampOfFile("CARDS.WFL"), read);
  // The file is now 208 + 208 = 416 bytes long, the length of the rewrite below, so size alone
  // could not tell the two apart. The rewrite puts a new file in place, and the inode shows it.
  const FileStamp appended = stampOfFile("CARDS.WFL");
  writeWholeFile("CARDS.WFL", std::string(416, 'c'));  // same length, another file
  EXPECT_NE(stampOfFile("CARDS.WFL"), appended);
  EXPECT_NE(stampOfFile("CARDS.WFL").inode, appended.inode);
  removeFile("CARDS.WFL");
  EXPECT_FALSE(stampOfFile("CARDS.WFL").exists);
}

}  // namespace
}  // namespace wren
