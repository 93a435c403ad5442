// SPDX-License-Identifier: MIT
// Stand-in for Thrust's <thrust/functional.h>, for the test program that
// records the sorting calls of main (sort.h beside this file): the one
// comparator that main names.
#ifndef SORTDEMO_THRUST_STAND_IN_FUNCTIONAL_H
#define SORTDEMO_THRUST_STAND_IN_FUNCTIONAL_H

namespace thrust {

template <typename T = void>
struct greater {
  constexpr bool operator()(const T& lhs, const T& rhs) const {
    return lhs > rhs;
  }
};

}  // namespace thrust

#endif
