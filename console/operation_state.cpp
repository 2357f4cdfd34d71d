/*
 * Each OperationScope marks running and arms the break key only when they were idle and unarmed,
 * so nested scopes share one global state, and restores the saved values on exit.
 */
#include "console/operation_state.h"

#include "console/console.h"
#include "console/input.h"

std::atomic<int> g_operationState{kOperationIdle};

OperationScope::OperationScope() noexcept
    : savedState_(g_operationState.load()), savedInterrupt_(g_interruptFlag.load()) {
  int idle = kOperationIdle;
  g_operationState.compare_exchange_strong(idle, kOperationRunning);
  int unarmed = 0;
  g_interruptFlag.compare_exchange_strong(unarmed, 1);
}

OperationScope::~OperationScope() {
  const bool cancelled = OperationCancelled();
  const bool outerRunning = savedState_ != kOperationIdle;
  // An outermost scope goes back to idle even after a cancel, so the next operation starts
  // uncancelled, while a nested one leaves the cancel for its outer loop.
  g_operationState = cancelled && outerRunning ? int(kOperationCancel) : savedState_;
  g_interruptFlag = cancelled && savedInterrupt_ != 0 ? 2 : savedInterrupt_;
}

bool OperationCancelled() noexcept {
  if (g_interruptFlag.load() == 2) g_operationState = kOperationCancel;
  return g_operationState.load() == kOperationCancel;
}

bool EscapePressed() { return g_console != nullptr && CheckEscape(); }
