#pragma once

#include <utility>

// Runs an action when the scope ends, however it ends:
//   const ScopeExit clear([&] { flag = false; });
template <typename Action>
class ScopeExit
{
public:
  explicit ScopeExit(Action action) : FAction(std::move(action)) {}
  ~ScopeExit() { FAction(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

private:
  Action FAction;
};
