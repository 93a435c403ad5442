// SPDX-License-Identifier: MIT
// sortdemo: runs three Thrust sorts on fixed data in host memory (ascending,
// stable descending with a comparator, key-value) and writes their results
// as a five-line report to standard output.
//
// Every Thrust call gets plain host pointers, so each sort runs on Thrust's
// sequential host system on this thread, whatever device system the build
// selects.

#include <thrust/functional.h>
#include <thrust/sort.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace {

constexpr int N = 6;

// Writes "sortdemo: <what>" to standard error once the report lines written
// so far are flushed, and gives the exit status of a failed run.
int fail(const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "sortdemo: %s\n", what);
  return EXIT_FAILURE;
}

// The whole report fits in this buffer, so standard output, fully buffered
// into it, reaches the system in one write at the end. A terminal would
// otherwise be written line by line, and the C library drops a line whose
// write fails while later lines still go out, leaving output that is not
// the report; with one write, what arrives is always a prefix of it.
char report_buffer[BUFSIZ];

// Flushes the report, closes standard output and checks that it took all of
// it. The flush makes the report's only write, so when it fails errno holds
// the system's reason (a full disk, a closed or read-only descriptor, a
// refused write, a reader that went away while SIGPIPE is ignored); a file
// system that writes later (NFS, a quota) reports a failed write only when
// the descriptor is closed.
int finish_report() {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0 &&
      std::fclose(stdout) == 0) {
    return EXIT_SUCCESS;
  }
  if (errno == 0) {
    std::fputs("sortdemo: write error\n", stderr);
  } else {
    std::fprintf(stderr, "sortdemo: write error: %s\n", std::strerror(errno));
  }
  return EXIT_FAILURE;
}

}  // namespace

// The module's external interface, for the programs linked from it.
extern int a[N];
void PRINT();

int a[N] = {1, 4, 2, 8, 5, 7};

// Writes the current contents of a, each element followed by one space, and
// ends the line.
void PRINT() {
  for (int i = 0; i < N; i++) {
    std::printf("%d ", a[i]);
  }
  std::putchar('\n');
}

int main() {
  std::setvbuf(stdout, report_buffer, _IOFBF, sizeof report_buffer);
  try {
    thrust::sort(a, a + N);
    std::printf("sort a: ");
    PRINT();

    // a is already ascending here, so the descending sort reverses it.
    thrust::stable_sort(a, a + N, thrust::greater<int>());
    std::printf("\nstable_sort a: ");
    PRINT();

    // Each value travels with the key that shares its position.
    int keys[N] = {1, 4, 2, 8, 5, 7};
    char values[N] = {'a', 'b', 'c', 'd', 'e', 'f'};
    thrust::sort_by_key(keys, keys + N, values);
    std::printf("\nsort_by_key values: ");
    for (int i = 0; i < N; i++) {
      std::printf("%c ", values[i]);
    }
    std::putchar('\n');
  } catch (const std::bad_alloc&) {
    // The sorts' scratch storage could not be obtained.
    return fail("memory exhausted");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return finish_report();
}
