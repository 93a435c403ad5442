#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.1 s)
# The JUnit messages (lib/junit-messages.awk), on a JUnit file as ctest
# writes it: a failed test's message is its first three "FAIL " lines
# (else its last line, or where it wrote nothing, a line that says so); a
# skipped test's is the reason it recorded last in the skipped-tests
# directory, escaped as XML, and stays ctest's where it recorded none; a
# test that passed is left as it is.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"

mkdir -p "$work/skipped-tests"
printf '%s\n' 'a case & <its> "tool" [cases: x]' 'whole: no "tool" & <more>' \
  >"$work/skipped-tests/skipped_recorded"
cat >"$work/junit.xml" <<'EOF'
<testsuite name="default">
<testcase name="passed" classname="passed" time="0.1" status="run">
<system-out>ok   a
</system-out>
</testcase>
<testcase name="skipped_recorded" classname="skipped_recorded" time="0.1" status="skipped">
<skipped message="SKIP_RETURN_CODE=77"/>
<system-out>skipped: whole: no "tool" &amp; &lt;more&gt;
</system-out>
</testcase>
<testcase name="skipped_unrecorded" classname="skipped_unrecorded" time="0.1" status="skipped">
<skipped message="SKIP_RETURN_CODE=77"/>
<system-out>skipped: somewhere else
</system-out>
</testcase>
<testcase name="failed" classname="failed" time="0.1" status="fail">
<failure message=""/>
<system-out>ok   a
FAIL b: one &amp; two
FAIL c: three
FAIL d: four
FAIL e: five
5 check(s) failed
</system-out>
</testcase>
<testcase name="failed_quietly" classname="failed_quietly" time="0.1" status="fail">
<failure message=""/>
<system-out>ok   a
the last line
</system-out>
</testcase>
<testcase name="hung" classname="hung" time="60" status="fail">
<failure message=""/>
<system-out></system-out>
</testcase>
</testsuite>
EOF
# What it should write: the file with each message that ctest left empty
# or as its skip code set.
awk '
    /name="skipped_recorded"/ { recorded = 1 }
    recorded && /<skipped / {
      sub(/message="[^"]*"/, "message=\"whole: no \\&quot;tool\\&quot; \\&amp; \\&lt;more\\&gt;\"")
      recorded = 0 }
    /name="failed"/ { failed = 1 }
    failed && /<failure / {
      sub(/message=""/, "message=\"FAIL b: one \\&amp; two | FAIL c: three | FAIL d: four\"")
      failed = 0 }
    /name="failed_quietly"/ { quiet = 1 }
    quiet && /<failure / { sub(/message=""/, "message=\"the last line\""); quiet = 0 }
    /name="hung"/ { hung = 1 }
    hung && /<failure / {
      sub(/message=""/, "message=\"the test wrote nothing (a hang ended by its timeout, or a crash)\"")
      hung = 0 }
    { print }' "$work/junit.xml" >"$work/want.xml"

run awk -v skipped_dir="$work/skipped-tests" -f \
  "$source_dir/lib/junit-messages.awk" "$work/junit.xml"
expect messages 0 "$work/want.xml" ""

finish
