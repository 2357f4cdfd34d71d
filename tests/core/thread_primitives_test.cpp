// CEvent and CMutex between two threads. Nothing here measures time: the
// time-outs are only checked for their result.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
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

// The scheduler state of a thread of this process: 'R' running, 'S' asleep.
char ThreadState(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold anything: the state follows the last ')'.
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

TEST(CEvent, WaitIsWokenBySignalFromAnotherThread) {
  // Signalled before the waiter sleeps, the flag alone would end its Wait,
  // so the signal is sent only once the waiter is asleep in Wait. A lost
  // wake-up then shows as a waiter that does not end, and the test fails
  // after a bound instead of hanging.
  for (uint32_t timeout : {kWaitForever, 600000u}) {
    struct Shared {
      CEvent event, finished;
      std::atomic<pid_t> tid{0};
      std::atomic<int> result{-1};
    };
    auto shared = std::make_shared<Shared>();
    std::thread waiter([shared, timeout] {
      shared->tid = gettid();
      // A wake-up without the flag (spurious) is possible; wait again then.
      int r;
      do r = shared->event.Wait(timeout);
      while (r == 0 && !shared->event.IsSignalled());
      shared->result = r;
      shared->finished.Signal();
    });
    // Nothing after giving its id can make the waiter sleep but the event.
    while (shared->tid == 0) std::this_thread::yield();
    while (!shared->finished.IsSignalled() && ThreadState(shared->tid) != 'S') std::this_thread::yield();
    if (shared->finished.IsSignalled()) {
      waiter.join();
      ADD_FAILURE() << "Wait ended without a signal: " << shared->result << " (timeout " << timeout << ")";
      continue;
    }
    shared->event.Signal();
    const bool ended = shared->finished.Wait(20000) == 0;
    if (!ended) {
      // It still holds its share of the state; the test has failed anyway.
      waiter.detach();
      ADD_FAILURE() << "the waiter was not woken (timeout " << timeout << ")";
      continue;
    }
    waiter.join();
    EXPECT_EQ(shared->result.load(), 0) << timeout;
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
