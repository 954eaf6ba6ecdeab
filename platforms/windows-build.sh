#!/usr/bin/env bash
# Cross-compiles src/ for 64-bit Windows with one MinGW-w64 toolchain, links
# Veltrisan.dll as R's Windows build does, and runs the C-runtime probe under
# wine. Run by platforms/check-windows.sh, on the host or in a Debian root,
# with what it prepared in WORK:
#   WORK/include     R's headers, with a Windows Rconfig.h
#   WORK/rcpp, WORK/rcpparmadillo   the installed packages' headers
#   WORK/lib         import libraries of R.dll, Rblas.dll and Rlapack.dll,
#                    made from what the Linux libraries export
#   WORK/glibc.txt   the probe's results with the host's glibc
#   WORK/implibs.txt the Debian packages of the libraries those import
#                    libraries of Rblas.dll and Rlapack.dll were made from
# Ends with its platform line (platforms/platform-line.sh).
# Usage: windows-build.sh SRC WORK TRIPLET-PREFIX LABEL
#   (TRIPLET-PREFIX: x86_64-w64-mingw32 with -posix compilers, or
#   x86_64-w64-mingw32ucrt)
set -euo pipefail
src=$1 work=$2 prefix=$3 label=$4
out=$work/$label
rm -rf "$out"
mkdir -p "$out"
fail() { echo "check-windows ($label): $*" >&2; exit 1; }
. "$src/platforms/warning-count.sh"

cxx=$prefix-g++ cc=$prefix-gcc
if command -v "$prefix-g++-posix" >/dev/null; then cxx=$prefix-g++-posix cc=$prefix-gcc-posix; fi
command -v "$cxx" >/dev/null || fail "$cxx not found"
# Debian keeps the wine64 loader off PATH.
if command -v wine64 >/dev/null; then wine=wine64
elif [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64
elif command -v wine >/dev/null; then wine=wine
else fail "wine not found"
fi
echo "check-windows ($label): $("$cxx" --version | head -n 1), $("$wine" --version 2>/dev/null || echo wine)"

# R's flags for a package on Windows (etc/x64/Makeconf of R for Windows):
# C++17 by default, -O2 -Wall, SSE2 maths, no -fpic (Windows code is
# position independent already); the flags of src/Makevars.win are empty
# but for PKG_LIBS.
isystem=(-isystem "$work/include" -isystem "$work/rcpp" -isystem "$work/rcpparmadillo")
warn=(-O2 -Wall -Wextra -pedantic -mfpmath=sse -msse2 -mstackrealign -DNDEBUG)
: > "$out/log"
status=0
for file in "$src"/src/*.cpp "$src"/src/*.c; do
  source_flags "$file"
  obj=$out/$(basename "$file").o
  case "$file" in
    *.cpp) (cd "$src" && "$cxx" -std=gnu++17 "${warn[@]}" "${extra[@]}" "${isystem[@]}" -Isrc -c "src/${file##*/}" -o "$obj") ;;
    *.c) (cd "$src" && "$cc" -std=gnu11 "${warn[@]}" "${isystem[@]}" -c "src/${file##*/}" -o "$obj") ;;
  esac 2>>"$out/log" || status=1
done
# Warnings are counted as make warnings counts them: those located in src/.
count_warnings "$out/log"
echo "check-windows ($label): $ours warnings in src/, $theirs in headers (not counted)"
if [ "$ours" -ne 0 ] || [ "$status" -ne 0 ]; then cat "$out/log" >&2; fail "compilation failed or warned"; fi

# PKG_LIBS of src/Makevars.win is $(LAPACK_LIBS) $(BLAS_LIBS) $(FLIBS):
# -lRlapack -lRblas and gfortran's libraries; the package has no Fortran
# code, so gfortran's are not needed to resolve it. R's build links every
# package DLL with -lR and the toolchain's own libraries statically (Rtools
# has no others: the C++ runtime, libgcc, winpthreads), and uses
# src/Veltrisan-win.def when it exists. Under -static the linker takes no
# import library by -l, so R's are named as files.
(cd "$out" && "$cxx" -shared -s -static -o Veltrisan.dll "$src/src/Veltrisan-win.def" ./*.o \
  "$work/lib/libRlapack.dll.a" "$work/lib/libRblas.dll.a" "$work/lib/libR.dll.a") 2>"$out/link.log" || { cat "$out/link.log" >&2; fail "link failed"; }
[ ! -s "$out/link.log" ] || { cat "$out/link.log" >&2; fail "the link warned"; }
"$prefix-objdump" -p "$out/Veltrisan.dll" |
  awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && NF == 0 { on = 0 } on && /^[[:space:]]*\[/ { print $NF }' |
  sort > "$out/exports.txt"
echo "check-windows ($label): Veltrisan.dll exports $(paste -sd ' ' "$out/exports.txt")"
"$prefix-objdump" -p "$out/Veltrisan.dll" | awk '/DLL Name:/ { print $3 }' | sort -u > "$out/imports.txt"
echo "check-windows ($label): Veltrisan.dll imports from $(paste -sd ' ' "$out/imports.txt")"
# The entry points are those that the .def file lists.
expected=$(awk '/^EXPORTS/ { on = 1; next } on && NF { print $1 }' "$src/src/Veltrisan-win.def" | sort)
[ "$(cat "$out/exports.txt")" = "$expected" ] || fail "the DLL exports other symbols than src/Veltrisan-win.def lists"

# The probe, built by the same compiler, statically, and run under wine.
"$cxx" -O2 -static -o "$out/crt-probe.exe" "$src/platforms/crt-probe.cpp" 2>>"$out/log" ||
  { cat "$out/log" >&2; fail "the probe did not build"; }
# The wine prefix lives outside the source tree: its dosdevices/z: links to
# /, which R CMD build, copying the tree before dropping build/, would follow.
WINEPREFIX=$(mktemp -d)
trap 'rm -rf "$WINEPREFIX"' EXIT
export WINEPREFIX WINEDEBUG=-all
"$wine" "$out/crt-probe.exe" 2>"$out/wine.log" | tr -d '\r' > "$out/probe.txt" ||
  { cat "$out/wine.log" >&2; fail "the probe did not run under wine"; }
[ -s "$out/probe.txt" ] || fail "the probe printed nothing under wine"
# Each line: kind and case, then " csqrt " and the bits; cases are matched
# by what stands before " csqrt ".
awk -F ' csqrt ' -v label="$label" '
  NR == FNR { glibc[$1] = $2; next }
  {
    split($1, words, " "); kind = words[1]; name = $1; sub(/^[a-z]+ +/, "", name); sub(/ +$/, "", name)
    seen[$1] = 1
    if (kind == "exact") exact++
    if (!($1 in glibc)) { printf "check-windows (%s): case %s is not in the glibc results\n", label, name; bad++; next }
    if (glibc[$1] == $2) next
    if (kind == "exact") {
      printf "check-windows (%s): DIFFERS from glibc, a case the package relies on: %s\n", label, name; bad++
    } else {
      printf "check-windows (%s): differs from glibc, measured only (Schur route): %s\n", label, name; measured++
    }
    printf "    glibc: csqrt %s\n    %s: csqrt %s\n", glibc[$1], label, $2
  }
  END {
    for (k in glibc) if (!(k in seen)) { printf "check-windows (%s): case %s missing\n", label, k; bad++ }
    printf "check-windows (%s): probe: %d of %d relied-on cases bit-identical to glibc; %d measured cases differ\n",
      label, exact - (bad > 0 ? bad : 0), exact, measured
    exit bad > 0
  }' "$work/glibc.txt" "$out/probe.txt" || fail "relied-on C-runtime results differ from glibc's"

# The C runtime is the one the DLL imports from: msvcrt.dll, or UCRT's
# api-ms-win-crt-* forwarders.
if grep -qix 'msvcrt.dll' "$out/imports.txt"; then crt=MSVCRT
elif grep -qi '^api-ms-win-crt-' "$out/imports.txt"; then crt=UCRT
else fail "Veltrisan.dll imports neither msvcrt.dll nor UCRT"
fi
! grep -qi 'stdc++' "$out/imports.txt" || fail "Veltrisan.dll imports a C++ library DLL"
{ read -r blas_from; read -r lapack_from; } < "$work/implibs.txt"
headers=$(awk '$2 == "R_MAJOR" || $2 == "R_MINOR" { gsub(/"/, "", $3); v = v (v == "" ? "" : ".") $3 } END { print v }' "$work/include/Rversion.h")
line="$src/platforms/platform-line.sh"
compiler=$(bash "$line" package "$(command -v "$cxx")")
bash "$line" line "compile, link, C-runtime probe under wine" "$headers (headers only)" x86_64 \
  "Windows, $crt, under $("$wine" --version 2>/dev/null | sed "s/ .*//")" "gcc ${compiler##* } (MinGW-w64)" \
  "its libstdc++, linked statically" none "import library of $blas_from" "import library of $lapack_from" ""
