#pragma once

#include <exception>
#include <utility>

// Writes an exception that escaped a main-thread event handler to the event log as an error
// entry, source the executable's file name. No dialog; the loop goes on.
void OnExceptionHandler(const std::exception& error);
void OnUnknownExceptionHandler();

// Runs a handler so that no exception leaves it.
template <typename Handler>
void GuardedCall(Handler&& handler) noexcept
{
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    OnExceptionHandler(error);
  } catch (...) {
    OnUnknownExceptionHandler();
  }
}
