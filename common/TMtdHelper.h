#pragma once

#include <functional>

// The visitor of THelper's walks: called once per item; setting Continue to false stops the walk.
// TMtdHelper<T> takes the item, TMtdHelper<> (for a data set's records) takes nothing but the flag.
template <typename T = void>
struct TMtdHelperOf
{
  using Type = std::function<void(const T& Item, bool& Continue)>;
};

template <>
struct TMtdHelperOf<void>
{
  using Type = std::function<void(bool& Continue)>;
};

template <typename T = void>
using TMtdHelper = typename TMtdHelperOf<T>::Type;
