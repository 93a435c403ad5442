/* SPDX-License-Identifier: MIT */
/* The benchmark's floor: the least a static program can do to produce
   sortdemo's report, one write(2) of its 84 bytes. */

#include <stddef.h>
#include <unistd.h>

static const char report[] =
    "sort a: 1 2 4 5 7 8 \n"
    "\n"
    "stable_sort a: 8 7 5 4 2 1 \n"
    "\n"
    "sort_by_key values: a c b e f d \n";

int main(void) {
  const size_t size = sizeof report - 1;
  return write(STDOUT_FILENO, report, size) == (ssize_t)size ? 0 : 1;
}
