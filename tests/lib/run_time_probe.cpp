// SPDX-License-Identifier: MIT
// Test program: does nothing, built as the other test programs are (with
// the sanitizers of the build, where it has any) and started as they are
// (under valgrind in the memcheck configuration). Where even this cannot
// run, the machine lacks what the build's run-time tools need, and the
// tests skip themselves (tests/lib/test-lib.sh).

int main() { return 0; }
