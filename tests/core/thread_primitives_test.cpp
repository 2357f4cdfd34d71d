// CEvent and CMutex between two threads. Nothing here measures time: the
// time-outs are only checked for their result.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "core/event.h"
#include "core/mutex.h"

namespace {

TEST(CEvent, SignalledFlagStaysUntilReset) {
  CEvent event;
  EXPECT_EQ(event.Wait(0), ETIMEDOUT);
  EXPECT_EQ(event.Wait(1), ETIMEDOUT);
  event.Signal();
  EXPECT_EQ(event.Wait(0), 0);
  EXPECT_EQ(event.Wait(kWaitForever), 0);  // still set: returns at once
  EXPECT_TRUE(event.IsSignalled());
  event.Reset();
  EXPECT_FALSE(event.IsSignalled());
  EXPECT_EQ(event.Wait(0), ETIMEDOUT);
}

TEST(CEvent, WaitIsWokenBySignalFromAnotherThread) {
  for (uint32_t timeout : {kWaitForever, 600000u}) {
    CEvent event;
    CEvent started;
    std::atomic<int> result{-1};
    std::thread waiter([&] {
      started.Signal();
      // A wake-up without the flag (spurious) is possible; wait again then.
      int r;
      do r = event.Wait(timeout);
      while (r == 0 && !event.IsSignalled());
      result = r;
    });
    started.Wait(kWaitForever);
    event.Signal();
    waiter.join();
    EXPECT_EQ(result.load(), 0) << timeout;
  }
}

TEST(CMutex, RecursiveLockingCountsLevels) {
  CMutex mutex;
  EXPECT_FALSE(mutex.IsLocked());
  EXPECT_EQ(mutex.Lock(), 0);
  EXPECT_EQ(mutex.Lock(0), 0);
  EXPECT_EQ(mutex.Lock(10), 0);
  EXPECT_TRUE(mutex.IsOwnedByCaller());
  mutex.Unlock();
  mutex.Unlock();
  EXPECT_TRUE(mutex.IsLocked());
  mutex.Unlock();
  EXPECT_FALSE(mutex.IsLocked());
  mutex.Unlock();  // not held: ignored
  EXPECT_FALSE(mutex.IsLocked());
  EXPECT_EQ(mutex.Lock(0), 0);
  mutex.Unlock();
}

TEST(CMutex, TimesOutWhileAnotherThreadHoldsIt) {
  CMutex mutex;
  CEvent locked;
  CEvent release;
  std::thread holder([&] {
    mutex.Lock();
    locked.Signal();
    release.Wait(kWaitForever);
    mutex.Unlock();
  });
  locked.Wait(kWaitForever);
  EXPECT_TRUE(mutex.IsLocked());
  EXPECT_FALSE(mutex.IsOwnedByCaller());
  EXPECT_EQ(mutex.Lock(0), ETIMEDOUT);
  EXPECT_EQ(mutex.Lock(20), ETIMEDOUT);
  mutex.Unlock();  // not the owner: ignored, the holder keeps it
  EXPECT_TRUE(mutex.IsLocked());
  EXPECT_EQ(mutex.Lock(0), ETIMEDOUT);
  release.Signal();
  holder.join();
  EXPECT_FALSE(mutex.IsLocked());
  EXPECT_EQ(mutex.Lock(kWaitForever), 0);
  mutex.Unlock();
}

TEST(CMutex, WaitingLockSucceedsOnceReleased) {
  CMutex mutex;
  CEvent locked;
  std::atomic<int> result{-1};
  mutex.Lock();
  std::thread waiter([&] {
    locked.Signal();
    result = mutex.Lock(600000);
    mutex.Unlock();
  });
  locked.Wait(kWaitForever);
  mutex.Unlock();
  waiter.join();
  EXPECT_EQ(result.load(), 0);
}

}  // namespace
