# SPDX-License-Identifier: MIT
# Gives each failed and skipped test case of a JUnit file that ctest wrote
# (--output-junit) a message of its own, which CI systems show beside the
# test's name: where ctest leaves a failure's message empty, the first
# lines that the test's output starts with "FAIL " (else its last line);
# where it leaves a skip's "SKIP_RETURN_CODE=77", the reason that the test
# recorded in the tree's skipped-tests directory (tests/lib/test-lib.sh's
# record_skip), the one place a skip's reason is carried, which the test
# command's summary reads too.
#
# usage: awk -v skipped_dir=TREE/skipped-tests -f lib/junit-messages.awk \
#          JUNIT-FILE >NEW-FILE

# escaped TEXT: TEXT as XML element text.
function escaped(text) {
  gsub(/&/, "\\&amp;", text)
  gsub(/</, "\\&lt;", text)
  gsub(/>/, "\\&gt;", text)
  return text
}

# recorded_skip NAME: the reason that the test NAME recorded last (a test
# that skips itself whole records that last), as element text, or "".
function recorded_skip(name,   file, line, last) {
  if (skipped_dir == "" || name == "") return ""
  file = skipped_dir "/" name
  last = ""
  while ((getline line < file) > 0) last = line
  close(file)
  return escaped(last)
}

# attribute TEXT: TEXT, already escaped as element text, as an attribute
# value, and escaped again for the replacement of sub(), where & stands for
# what matched.
function attribute(text) {
  gsub(/"/, "\\&quot;", text)
  gsub(/\t/, " ", text)
  gsub(/&/, "\\\\&", text)
  return text
}

# flush(): writes the test case held in case_lines, with its message.
function flush(   i, line, output, in_output, fails, last, skip, message,
    name) {
  in_output = 0
  fails = 0
  name = ""
  if (match(case_lines[1], / name="[^"]*"/))
    name = substr(case_lines[1], RSTART + 7, RLENGTH - 8)
  skip = recorded_skip(name)
  for (i = 1; i <= n; i++) {
    line = case_lines[i]
    if (line ~ /<system-out>/) {
      in_output = 1
      sub(/.*<system-out>/, "", line)
    }
    if (in_output) {
      output = line
      sub(/<\/system-out>.*/, "", output)
      if (output ~ /^FAIL / && fails < 3) {
        message = message (fails > 0 ? " | " : "") output
        fails++
      }
      if (output != "") {
        last = output
      }
      if (line ~ /<\/system-out>/) {
        in_output = 0
      }
    }
  }
  if (message == "") {
    message = last == "" ? "the test wrote nothing (a hang ended by its \
timeout, or a crash)" : last
  }
  for (i = 1; i <= n; i++) {
    line = case_lines[i]
    if (line ~ /<failure message=""/) {
      sub(/<failure message=""/, "<failure message=\"" attribute(message) "\"", line)
    } else if (line ~ /<skipped message="SKIP_RETURN_CODE=[0-9]*"/ && skip != "") {
      sub(/<skipped message="[^"]*"/, "<skipped message=\"" attribute(skip) "\"", line)
    }
    print line
  }
  n = 0
}

/<testcase / { holding = 1 }
holding { case_lines[++n] = $0 }
!holding { print }
holding && /<\/testcase>/ { holding = 0; flush() }
END { if (holding) flush() }
