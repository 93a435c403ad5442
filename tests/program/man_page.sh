#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.7 s, in memcheck)
# The manual page renders without a warning, shows the report's lines as
# the program writes them, says in DIAGNOSTICS and EXIT STATUS what each
# way a run ends writes and returns, and its examples that run sortdemo
# write what the page shows.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
uses_build_tree
require man

run env MANWIDTH=80 man --warnings -l "$SORTDEMO_MAN_PAGE"
if ((status != 0)) || [[ -s $work/err ]]; then
  fail_case renders "man exited with $status and wrote:"
  cat "$work/err"
else
  echo "ok   renders"
fi

missing=0
while IFS= read -r line; do
  line=${line% }
  if [[ -n $line ]] && ! grep -qF -- "$line" "$work/out"; then
    fail_case shows-report "the page lacks the line '$line'"
    missing=$((missing + 1))
  fi
done <"$expected_report"
if ((missing == 0)); then
  echo "ok   shows-report"
fi

# DIAGNOSTICS and EXIT STATUS say what the program does: each way a run
# can end, run here, ends with a status that EXIT STATUS lists, and the
# line it writes on standard error is the DIAGNOSTICS entry the row names
# (its fixed text; the entry's italic part stands for any text), the most
# specific entry that matches it; every status that EXIT STATUS lists is
# one of these runs'. The entries: ".B TEXT" or ".BI "TEXT" part".
awk '/^\.SH / { inside = $0 == ".SH DIAGNOSTICS" }
  inside && /^\.B / { sub(/^\.B /, ""); print "text\t" $0 }
  inside && /^\.BI "/ { sub(/^\.BI "/, ""); sub(/" .*$/, ""); print "part\t" $0 }
' "$SORTDEMO_MAN_PAGE" >"$work/diagnostics"
awk '/^\.SH / { inside = $0 == ".SH EXIT STATUS" }
  inside && /^\.B [0-9]+$/ { print $2 }' "$SORTDEMO_MAN_PAGE" \
  >"$work/statuses"
if [[ ! -s $work/diagnostics || ! -s $work/statuses ]]; then
  set_up_failed "the page has no DIAGNOSTICS entries or EXIT STATUS values"
fi
# entry_of LINE: the fixed text of the most specific entry that LINE
# matches: the entry that is the whole line, else the longest whose text
# begins it with more after it; nothing where none matches.
entry_of() {
  awk -F '\t' -v line="$1" '
    $1 == "text" && $2 == line { exact = $2 }
    $1 == "part" && length(line) > length($2) &&
      substr(line, 1, length($2)) == $2 && length($2) >= length(best) {
      best = $2
    }
    END { print (exact != "" ? exact : best) }' "$work/diagnostics"
}
statuses_seen=" "
#            case            entry                        program and setting
for row in "success||sortdemo|" \
  "full-disk|sortdemo: write error: |sortdemo|/dev/full" \
  "lost-at-close|sortdemo: write error: |failing_close|SORTDEMO_FAIL_CLOSE=1" \
  "memory|sortdemo: memory exhausted|failing_malloc|SORTDEMO_FAIL_ALLOCATION=1" \
  "library|sortdemo: |thrust_recorder|SORTDEMO_THRUST_FAIL=sort"; do
  IFS='|' read -r name entry program setting <<<"$row"
  case $program in
  sortdemo) command=("${sortdemo[@]}") ;;
  failing_close) command=("${launcher[@]}" "$SORTDEMO_FAILING_CLOSE") ;;
  failing_malloc) command=("${failing_malloc[@]}") ;;
  thrust_recorder) command=("${launcher[@]}" "$SORTDEMO_THRUST_RECORDER") ;;
  esac
  if [[ $setting == /* ]]; then
    run_to "$setting" "${command[@]}"
  else
    run env ${setting:+"$setting"} "${command[@]}"
  fi
  claim_run "diagnostics-$name"
  line=$(grep -v '^thrust: ' "$work/err" || true)
  statuses_seen+="$status "
  if ! grep -qx "$status" "$work/statuses"; then
    fail_case "diagnostics-$name" "the run's status $status is not in EXIT \
STATUS ($(tr '\n' ' ' <"$work/statuses"))"
  elif [[ -z $entry && -n $line ]]; then
    fail_case "diagnostics-$name" "it wrote '$line'"
  elif [[ -n $entry && $(entry_of "$line") != "$entry" ]]; then
    fail_case "diagnostics-$name" "its line '$line' is not the DIAGNOSTICS \
entry '$entry' (it matches '$(entry_of "$line")')"
  else
    echo "ok   diagnostics-$name"
  fi
done
while read -r listed; do
  if [[ $statuses_seen != *" $listed "* ]]; then
    fail_case exit-statuses-listed "EXIT STATUS lists $listed, which no run \
gave"
  fi
done <"$work/statuses"

# Each example of the page that runs sortdemo, "$ COMMAND" and the lines
# after it, writes those lines (standard error too) when it is run, with
# the program of this build as sortdemo.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexec %s "$@"\n' "$(printf '%q ' "${sortdemo[@]}")" \
  >"$work/bin/sortdemo"
chmod +x "$work/bin/sortdemo"
mkdir -p "$work/examples"
awk -v dir="$work/examples" '
  /^\.SH / { inside = $0 == ".SH EXAMPLES" }
  inside && /^\.EX$/ { example = 1; next }
  inside && /^\.EE$/ { example = 0; next }
  example && /^\$ / {
    out = ""
    if ($0 ~ /^\$ sortdemo/) {
      n++; out = dir "/" n ".out"
      print substr($0, 3) > (dir "/" n ".sh"); printf "" > out
    }
    next
  }
  example && out != "" { print >> out }
' "$SORTDEMO_MAN_PAGE"
examples=("$work"/examples/*.sh)
if [[ ! -f ${examples[0]} ]]; then
  set_up_failed "the page's EXAMPLES run no sortdemo"
fi
for example in "${examples[@]}"; do
  run_to merged env PATH="$work/bin:$PATH" bash "$example"
  expect "example-$(basename "$example" .sh)" 0 "${example%.sh}.out" \
    "$nothing"
done

finish
