/*
 * Checks the list types through the handles that Create returns. A handle shares ownership of its
 * list, so the tests can watch lifetimes through weak pointers and even drop a handle in mid-walk.
 * Calls with a bad index are expected to throw and leave the items as they were, and filters give
 * a new list that shares the object items. Searching depends on the element type's ==, which is
 * checked at compile time before a test runs.
 */
#include "common/TList.h"
#include "tests/common/QtPrinters.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// A record with no operator== and a destructor that does nothing observable, like the feed's
// rooms and dates.
struct TRoom
{
  QString Code;
};

// Lists compare only where the element type does; the callback list has the other operations.
using TCallback = std::function<void(int)>;
// True only if the three calls compile for T, so it tells whether a list offers them without
// calling them.
template <typename T>
concept Searchable = requires(TList<T>& list, const T& value)
{
  list.Contains(value);
  list.IndexOf(value);
  list.Remove(value);
};
static_assert(!Searchable<TCallback>);
static_assert(!Searchable<TRoom>);
// Shared pointers qualify although TRoom has no ==, because they compare by address.
static_assert(Searchable<QString> && Searchable<int> && Searchable<std::shared_ptr<TRoom>>);
// A list can't be copied; code passes the handle on instead.
static_assert(!std::is_copy_constructible_v<TList<int>>);

std::vector<int> Items(const IList<int>& list)
{
  std::vector<int> items;
  for (int item : *list)
    items.push_back(item);
  return items;
}

}  // namespace

TEST(TListTest, BadIndexesAndEmptyListsThrowAndFirstOrDefaultNever)
{
  const IList<int> empty = TList<int>::Create();
  EXPECT_EQ(empty->FirstOrDefault(7), 7);
  EXPECT_EQ(empty->Count(), 0);

  const IList<int> three = TList<int>::Create();
  for (int v : {10, 20, 30})
    three->Add(v);
  EXPECT_EQ(three->FirstOrDefault(7), 10);
  EXPECT_EQ(three->First(), 10);
  EXPECT_EQ(three->Last(), 30);

  // The calls are wrapped so that one loop can check both the exception type and its text. With
  // three items the last valid index is 2, so 3 is the first bad one.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"First on empty", [&] { empty->First(); }},
      {"Last on empty", [&] { empty->Last(); }},
      {"GetItem(0) on empty", [&] { empty->GetItem(0); }},
      {"GetItem(-1)", [&] { three->GetItem(-1); }},
      {"GetItem(Count)", [&] { three->GetItem(3); }},
      {"SetItem(Count)", [&] { three->SetItem(3, 1); }},
      {"Delete(-1)", [&] { three->Delete(-1); }},
      {"Delete(Count)", [&] { three->Delete(3); }},
  };
  for (const auto& [name, call] : cases) {
    try {
      call();
      ADD_FAILURE() << name << " did not throw";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Argument out of range") << name;
    }
  }
  EXPECT_EQ(Items(three), (std::vector<int>{10, 20, 30}));
}

TEST(TListTest, RemoveContainsAndIndexOfUseExactEquality)
{
  const IList<int> numbers = TList<int>::Create();
  for (int v : {5, 6, 5, 7}) {
    // Add returns the new item's index, which is the count less one.
    const int index = numbers->Add(v);
    EXPECT_EQ(index, numbers->Count() - 1);
  }
  // Remove returns the index where the item was, or -1 without changing the list.
  EXPECT_EQ(numbers->Remove(9), -1);
  EXPECT_EQ(Items(numbers), (std::vector<int>{5, 6, 5, 7}));
  EXPECT_EQ(numbers->Remove(5), 0);  // only the first of two
  EXPECT_EQ(Items(numbers), (std::vector<int>{6, 5, 7}));
  EXPECT_EQ(numbers->IndexOf(5), 1);
  EXPECT_EQ(numbers->IndexOf(9), -1);

  const IList<QString> codes = TList<QString>::Create();
  codes->Add(u"ABC"_s);
  codes->Add(u"caf\u00e9"_s);  // precomposed é
  struct Case
  {
    QString Value;
    bool Contained;
  };
  // The last case is "café" with a decomposed "é": no normalisation.
  const Case cases[] = {
      {u"ABC"_s, true},       {u"abc"_s, false},        {u"ABC "_s, false},
      {u"caf\u00e9"_s, true}, {u"cafe\u0301"_s, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codes->Contains(c.Value), c.Contained) << c.Value.toStdString();
}

TEST(TListTest, ObjectListItemsAreComparedByIdentity)
{
  const IObjectList<TRoom> rooms = TObjectList<TRoom>::Create();
  const auto first = std::make_shared<TRoom>(TRoom{u"DBL"_s});
  const auto second = std::make_shared<TRoom>(TRoom{u"DBL"_s});
  rooms->Add(first);
  rooms->Add(second);
  // Both rooms have the same code; a comparison by content would stop at the first one and give 0.
  EXPECT_EQ(rooms->IndexOf(second), 1);
  EXPECT_FALSE(rooms->Contains(std::make_shared<TRoom>(TRoom{u"DBL"_s})));
  EXPECT_EQ(rooms->Remove(second), 1);
  EXPECT_EQ(rooms->First(), first);
}

TEST(TListTest, OwningListFreesAnItemOnceNobodyElseHoldsIt)
{
  // Each way an item leaves its list, with and without a Where result that still holds it.
  const std::vector<std::pair<const char*, std::function<void(const IObjectList<TRoom>&)>>> leaves =
      {
          {"Delete", [](const IObjectList<TRoom>& l) { l->Delete(0); }},
          {"Remove", [](const IObjectList<TRoom>& l) { l->Remove(l->First()); }},
          {"SetItem", [](const IObjectList<TRoom>& l) { l->SetItem(0, nullptr); }},
          {"Clear", [](const IObjectList<TRoom>& l) { l->Clear(); }},
      };
  for (const auto& [name, leave] : leaves) {
    for (const bool held : {false, true}) {
      IObjectList<TRoom> rooms = TObjectList<TRoom>::Create();
      rooms->Add(std::make_shared<TRoom>(TRoom{u"SGL"_s}));
      rooms->Add(std::make_shared<TRoom>(TRoom{u"DBL"_s}));
      // A weak pointer watches the room without keeping it alive.
      const std::weak_ptr<TRoom> watched = rooms->First();
      IObjectList<TRoom> matches;
      if (held)
        matches = rooms->Where([](const std::shared_ptr<TRoom>& r) { return r->Code == u"SGL"_s; });
      leave(rooms);
      // The item dies with its place in the list unless matches still shares it.
      EXPECT_EQ(watched.expired(), !held) << name << (held ? " while held" : "");
      if (held) {
        ASSERT_EQ(matches->Count(), 1) << name;
        EXPECT_EQ(matches->First()->Code, u"SGL"_s) << name;
        // matches is the last owner now, so dropping it frees the room.
        matches.reset();
        EXPECT_TRUE(watched.expired()) << name << " after the Where result went";
      }
    }
  }

  // The list's end frees what it still holds.
  IObjectList<TRoom> rooms = TObjectList<TRoom>::Create();
  rooms->Add(std::make_shared<TRoom>());
  const std::weak_ptr<TRoom> watched = rooms->First();
  rooms.reset();
  EXPECT_TRUE(watched.expired());
}

TEST(TListTest, WhereKeepsOrderAndNeverGivesNull)
{
  const IList<int> numbers = TList<int>::Create();
  for (int v : {4, 1, 3, 2})
    numbers->Add(v);
  EXPECT_EQ(Items(numbers->Where([](int v) { return v > 1; })), (std::vector<int>{4, 3, 2}));
  const IList<int> none = numbers->Where([](int) { return false; });
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Count(), 0);
  // An unset filter accepts nothing, the same as one that returns false.
  const IList<int> unset = numbers->Where(TFuncWhere<int>());
  ASSERT_TRUE(unset);
  EXPECT_EQ(unset->Count(), 0);
  // An exception from the filter reaches the caller, and the source list stays whole.
  EXPECT_THROW(numbers->Where([](int v) -> bool { throw std::runtime_error(std::to_string(v)); }),
               std::runtime_error);
  EXPECT_EQ(Items(numbers), (std::vector<int>{4, 1, 3, 2}));
}

TEST(TListTest, EnumeratorSeesItemsAddedDuringTheWalkAndSurvivesDeletes)
{
  // QString items live on the heap, so a walk that read through a stale vector would show under
  // the address sanitizer.
  const IList<QString> names = TList<QString>::Create();
  names->Add(u"a"_s);
  names->Add(u"b"_s);
  QStringList seen;
  for (const QString& name : *names) {
    seen << name;
    // The walk also reaches added items: a adds aa, aa adds aaaa, and the same for b. The length
    // test stops the growth at four letters; without it the loop would never end.
    if (name.size() < 3)
      names->Add(name + name);  // grows the vector while the walk runs
  }
  EXPECT_EQ(seen, (QStringList{u"a"_s, u"b"_s, u"aa"_s, u"bb"_s, u"aaaa"_s, u"bbbb"_s}));

  seen.clear();
  for (const QString& name : *names) {
    seen << name;
    // After Clear the next step finds no items and the walk ends, although b was still ahead.
    names->Clear();
  }
  EXPECT_EQ(seen, QStringList{u"a"_s});

  // A walk holds its list: dropping the only other handle inside the loop frees nothing early.
  IList<QString> only = TList<QString>::Create();
  only->Add(u"x"_s);
  only->Add(u"y"_s);
  seen.clear();
  for (const QString& name : *only) {
    seen << name;
    // The range expression is evaluated once, so the loop goes on with its own hold on the list.
    // The second reset() acts on an empty handle and does nothing.
    only.reset();
  }
  EXPECT_EQ(seen, (QStringList{u"x"_s, u"y"_s}));
}

TEST(TListTest, TheLastCollectorHandleFreesItsObject)
{
  IGarbageCollector<TRoom> collector = std::make_shared<TRoom>(TRoom{u"APP"_s});
  // The weak pointer does not count as an owner, so the object lives until copy, the last handle,
  // is reset.
  const std::weak_ptr<TRoom> watched = collector;
  IGarbageCollector<TRoom> copy = collector;
  collector.reset();
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(copy.get()->Code, u"APP"_s);
  copy.reset();
  EXPECT_TRUE(watched.expired());
}
