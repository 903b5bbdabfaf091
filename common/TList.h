#pragma once

#include <concepts>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// The feed's own collections: lists and single-object owners handed between classes as
// reference-counted handles, so that no caller frees them.
//
// - IList<T> is a std::shared_ptr<TList<T>>. A TList is made only by TList<T>::Create(), cannot
//   be copied, and dies with its last handle. No handle is ever null: a class that holds an IList
//   creates it in its constructor.
// - IObjectList<T> is the list of std::shared_ptr<T>: an item that nobody else holds is freed as
//   soon as it leaves the list (Delete, Remove, SetItem, Clear, the list's end); an item that a
//   Where result or a caller still holds lives until its last holder lets it go.
// - IGarbageCollector<T> is a std::shared_ptr<T>: the last handle frees the object; GetData is
//   get().
//
// Indexes and results are int, -1 meaning "none". A bad index in GetItem, SetItem or Delete, and
// First or Last on an empty list, throw std::out_of_range("Argument out of range");
// FirstOrDefault never throws.
//
// Remove, Contains and IndexOf compare with the element type's operator==: strings code unit by
// code unit (case-sensitive, no normalisation), integers by value, shared_ptr items, XML nodes and
// documents by identity. They exist only for element types that have operator==.
//
// Thread: one thread per instance; workers pass copies of what they need. An item never holds a
// handle to its own list (such a cycle is never freed).

template <typename T>
using TFuncWhere = std::function<bool(const T&)>;

template <typename T>
class TList;

template <typename T>
using IList = std::shared_ptr<TList<T>>;

template <typename T>
using TObjectList = TList<std::shared_ptr<T>>;

template <typename T>
using IObjectList = IList<std::shared_ptr<T>>;

template <typename T>
using IGarbageCollector = std::shared_ptr<T>;

template <typename T>
class TList : public std::enable_shared_from_this<TList<T>>
{
  // Keeps the constructor public for make_shared yet out of reach of callers.
  struct Tag
  {
    explicit Tag() = default;
  };

public:
  // Walks the list by index and re-reads Count at each step, yielding items by value: a loop body
  // that adds items visits them too, and one that deletes items never reads past the end. The
  // cursor holds the list, so the list outlives a loop whose body drops the last other handle.
  class Enumerator
  {
  public:
    explicit Enumerator(std::shared_ptr<const TList> list) : FList(std::move(list)) {}

    T operator*() const { return FList->FList[static_cast<size_t>(FIndex)]; }
    Enumerator& operator++()
    {
      ++FIndex;
      return *this;
    }
    bool operator==(std::default_sentinel_t) const { return FIndex >= FList->Count(); }

  private:
    std::shared_ptr<const TList> FList;
    int FIndex = 0;
  };

  explicit TList(Tag) {}
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  static IList<T> Create() { return std::make_shared<TList>(Tag{}); }

  T GetItem(int Index) const { return FList[CheckedIndex(Index)]; }
  void SetItem(int Index, T Value)
  {
    // The replaced item goes only after the new one is in place, so that its destructor sees a
    // consistent list.
    [[maybe_unused]] T old = std::exchange(FList[CheckedIndex(Index)], std::move(Value));
  }

  int Add(T Value)
  {
    if (FList.size() >= static_cast<size_t>(std::numeric_limits<int>::max()))
      throw std::length_error("List capacity exceeded");
    FList.push_back(std::move(Value));
    return Count() - 1;
  }

  int Remove(const T& Value) requires std::equality_comparable<T>
  {
    const int index = IndexOf(Value);
    if (index >= 0)
      Delete(index);
    return index;
  }

  void Delete(int Index)
  {
    const size_t i = CheckedIndex(Index);
    [[maybe_unused]] T old = std::move(FList[i]);  // freed after the list is consistent again
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
  }

  T First() const { return GetItem(0); }
  T FirstOrDefault(T Def) const { return FList.empty() ? std::move(Def) : FList.front(); }
  T Last() const { return GetItem(Count() - 1); }

  void Clear()
  {
    std::vector<T> old;
    old.swap(FList);
  }

  bool Contains(const T& Value) const requires std::equality_comparable<T>
  {
    return IndexOf(Value) >= 0;
  }

  int IndexOf(const T& Value) const requires std::equality_comparable<T>
  {
    for (size_t i = 0; i < FList.size(); ++i) {
      if (FList[i] == Value)
        return static_cast<int>(i);
    }
    return -1;
  }

  // A new list of the items for which CallBack answers true, in list order; never owning in the
  // sense that the items are shared with this list. An empty CallBack gives an empty list. When
  // CallBack throws, the exception passes on and the partial result is dropped.
  IList<T> Where(const TFuncWhere<T>& CallBack) const
  {
    IList<T> result = Create();
    if (!CallBack)
      return result;
    for (T item : *this) {
      if (CallBack(item))
        result->Add(std::move(item));
    }
    return result;
  }

  int Count() const { return static_cast<int>(FList.size()); }

  // REQUIRES: the list is held by an IList (always true: Create is the only way to make one).
  Enumerator begin() const { return Enumerator(this->shared_from_this()); }
  std::default_sentinel_t end() const { return {}; }

private:
  size_t CheckedIndex(int Index) const
  {
    if (Index < 0 || Index >= Count())
      throw std::out_of_range("Argument out of range");
    return static_cast<size_t>(Index);
  }

  std::vector<T> FList;
};
