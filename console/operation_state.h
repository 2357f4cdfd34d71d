#pragma once
// The program-wide state of a long file operation, which the break key
// cancels, and the test for Esc and Break between blocks of work.

#include <atomic>

enum OperationStateValue : int {
  kOperationIdle = 0,
  kOperationRunning = 1,
  kOperationCancel = 2,
};

// Written by the engine (1, 0) and by anyone who wants the running
// operation to stop (2).
extern std::atomic<int> g_operationState;

// Held for the work on one entry: sets the state to running and arms the
// break key (g_interruptFlag 1), and puts both back when it ends. A cancel
// that arrived while it was held survives the restore when an outer
// operation is still running, so that the outer loop sees it too.
class OperationScope {
 public:
  OperationScope() noexcept;
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  int savedState_;
  int savedInterrupt_;
};

// True when a cancel was requested: the state is 2, or the break key was
// pressed while armed (which sets the state to 2).
bool OperationCancelled() noexcept;

// Takes one waiting input event, true when it was Esc; false without a
// console.
bool EscapePressed();
