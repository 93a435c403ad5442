// SPDX-License-Identifier: MIT
// Test-only companion to the main object module: makes the close of
// standard output fail, as a file system that writes later (NFS, a quota)
// reports a lost write only when the descriptor is closed.
//
// The test program is linked with --wrap=fclose, which sends the calls of
// fclose made by the module to __wrap_fclose here. Where
// SORTDEMO_FAIL_CLOSE is set, the close of standard output goes through and
// is then reported as failed with EIO; every other close, and every one
// when the variable is unset, is the real one.

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// The reserved names are the ones that the linker's --wrap option makes.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
int __real_fclose(std::FILE* stream);
int __wrap_fclose(std::FILE* stream);
}

int __wrap_fclose(std::FILE* stream) {
  const bool fails =
      stream == stdout && std::getenv("SORTDEMO_FAIL_CLOSE") != nullptr;
  const int status = __real_fclose(stream);
  if (fails) {
    errno = EIO;
    return EOF;
  }
  return status;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
