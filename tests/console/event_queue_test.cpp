#include "console/event_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/wait.h"

namespace {

TEST(ConsoleEventQueue, ConsumerWaitingWithoutLimitGetsEveryEventInOrder) {
  constexpr int kEvents = 20000;
  CConsoleEventQueue queue;
  std::thread producer([&queue] {
    for (int i = 0; i < kEvents; ++i) {
      TConsoleEvent event;
      event.key = i;
      queue.Put(event);
      // Let the consumer drain the queue now and then, so that it also
      // waits on an empty queue while events arrive.
      if (i % 64 == 0) std::this_thread::yield();
    }
  });
  std::vector<int> received;
  received.reserve(kEvents);
  for (int i = 0; i < kEvents; ++i) {
    std::unique_ptr<TConsoleEvent> event(queue.Get(kWaitForever));
    ASSERT_NE(event, nullptr) << "after " << i << " events";
    received.push_back(event->key);
  }
  producer.join();
  for (int i = 0; i < kEvents; ++i) ASSERT_EQ(received[size_t(i)], i);
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(ConsoleEventQueue, EmptyQueueGivesNothing) {
  CConsoleEventQueue queue;
  EXPECT_EQ(queue.Get(0), nullptr);
  EXPECT_EQ(queue.Get(5), nullptr);

  // A signal left from an event that was already taken is no event.
  queue.Put(TConsoleEvent());
  delete queue.Get(0);
  EXPECT_EQ(queue.Get(5), nullptr);
  EXPECT_EQ(queue.Count(), 0);
}

}  // namespace
