#!/usr/bin/env bash
# The one line that each platform check prints about what it ran on, and
# CI's reading of it. tools/platform-line.R (the test suite's and R CMD
# check's line) and platforms/windows-build.sh print it; .ci/run collects it
# from every step's log into build/ci-platforms.csv, which the Reliability
# article renders and make platforms-record keeps.
#
#   bash platforms/platform-line.sh line VALUE...   the line, one value per
#                                                  field below, in order
#   bash platforms/platform-line.sh package FILE   "libblas3 3.11.0": the
#                                                  Debian package that holds
#                                                  FILE, upstream version
#   bash platforms/platform-line.sh header         the CSV header
#   bash platforms/platform-line.sh csv STEP LOG   a CSV row for each line of LOG
#
# The line reads "platform: ran=...; r=...; ..." with every field, in this
# order; no value holds a semicolon or a line break.
set -euo pipefail
fields=(ran r processor os compiler cxx_library instrumentation blas lapack blas_threads)

case "${1:-}" in
  line)
    shift
    [ $# -eq ${#fields[@]} ] || { echo "platform-line: ${#fields[@]} values needed (${fields[*]}), $# given" >&2; exit 2; }
    line=platform:
    sep=" "
    for field in "${fields[@]}"; do
      case "$1" in *";"* | *$'\n'*) echo "platform-line: $field '$1' holds a semicolon or a line break" >&2; exit 2 ;; esac
      line="$line$sep$field=$1"
      sep="; "
      shift
    done
    echo "$line"
    ;;
  package)
    # A BLAS that tools/blas-lib.sh unpacked is named by its .deb (where the
    # scripts run without tools/, as in the Windows root, there is none);
    # elsewhere dpkg's database names the file, and without it the file's
    # own name stands.
    file=$(readlink -f "${2:?usage: platform-line.sh package FILE}")
    [ -e "$file" ] || { echo "platform-line: $2 does not exist" >&2; exit 1; }
    upstream() { sed -e 's/^[0-9]*://' -e 's/-[^-]*$//' -e 's/[+~].*$//'; }
    blas_lib=$(dirname "$0")/../tools/blas-lib.sh
    if [ -f "$blas_lib" ] && deb=$(bash "$blas_lib" --deb "$file"); then
      read -r package version <<< "$deb"
      echo "$package $(upstream <<< "$version")"
    elif command -v dpkg-query >/dev/null && owner=$(dpkg-query -S "$file" 2>/dev/null); then
      package=$(head -n 1 <<< "$owner" | sed 's/[:,].*$//')
      echo "$package $(dpkg-query -W -f '${Version}' "$package" | upstream)"
    else
      basename "$file"
    fi
    ;;
  header)
    (IFS=,; echo "step,${fields[*]}")
    ;;
  csv)
    step=${2:?usage: platform-line.sh csv STEP LOG}
    log=${3:?usage: platform-line.sh csv STEP LOG}
    { grep -E '^platform: ' "$log" || true; } | awk -v step="$step" -v names="${fields[*]}" '
      function quote(s) { gsub(/"/, "\"\"", s); return "\"" s "\"" }
      BEGIN { n = split(names, field, " ") }
      {
        sub(/^platform: /, "")
        if (split($0, part, "; ") != n) { print "platform-line: not " n " fields: " $0 > "/dev/stderr"; bad = 1; next }
        row = quote(step)
        for (i = 1; i <= n; i++) {
          eq = index(part[i], "=")
          if (substr(part[i], 1, eq - 1) != field[i]) { print "platform-line: field " i " is not " field[i] ": " $0 > "/dev/stderr"; bad = 1; next }
          row = row "," quote(substr(part[i], eq + 1))
        }
        print row
      }
      END { exit bad }'
    ;;
  *)
    echo "usage: platform-line.sh line VALUE... | package FILE | header | csv STEP LOG" >&2
    exit 2
    ;;
esac
