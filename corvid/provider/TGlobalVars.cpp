#include "corvid/provider/TGlobalVars.h"

void TApp::Add(const QString& Token, TGlobalVars Vars)
{
  std::lock_guard<std::mutex> guard(FLock);
  FItems.insert_or_assign(Token, std::move(Vars));
}

std::optional<TGlobalVars> TApp::Find(const QString& Token) const
{
  std::lock_guard<std::mutex> guard(FLock);
  const auto found = FItems.find(Token);
  if (found == FItems.end())
    return std::nullopt;
  return found->second;
}

void TApp::Remove(const QString& Token)
{
  std::lock_guard<std::mutex> guard(FLock);
  FItems.erase(Token);
}

int TApp::Count() const
{
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(FItems.size());
}

void TApp::Clear()
{
  std::lock_guard<std::mutex> guard(FLock);
  FItems.clear();
}

TApp& Sessions()
{
  static TApp sessions;
  return sessions;
}
