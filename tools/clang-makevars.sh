#!/usr/bin/env bash
# Prints an R Makevars file (for R_MAKEVARS_USER) that builds packages with
# Debian's clang-19 ($CLANGXX overrides clang++-19) and the given compiler
# and linker flags; with --libcxx, against LLVM's libc++, whose directory,
# outside the loader's default path, goes into the shared objects' rpath.
# Usage: bash tools/clang-makevars.sh [--libcxx] COMPILE_FLAGS [LINK_FLAGS]
set -euo pipefail
stdlib=
if [ "${1:-}" = --libcxx ]; then stdlib=" -stdlib=libc++"; shift; fi
flags=${1:?usage: clang-makevars.sh [--libcxx] COMPILE_FLAGS [LINK_FLAGS]}
ldflags=${2:-}
clangxx=${CLANGXX:-clang++-19}
command -v "$clangxx" >/dev/null || { echo "clang-makevars: $clangxx not found" >&2; exit 1; }
if [ -n "$stdlib" ]; then
  libcxx=$("$clangxx" -stdlib=libc++ -print-file-name=libc++.so.1)
  [ -f "$libcxx" ] || { echo "clang-makevars: libc++ not found ($(bash "$(dirname "$0")/system-deps.sh" --hint /usr/lib/llvm-19/lib/libc++.so))" >&2; exit 1; }
  ldflags="$ldflags -stdlib=libc++ -Wl,-rpath,$(dirname "$(readlink -f "$libcxx")")"
fi
echo "CC = ${clangxx/clang++/clang}"
echo "CXX = $clangxx -std=gnu++17$stdlib"
for v in CXX11 CXX14 CXX17 CXX20; do echo "$v = $clangxx$stdlib"; done
for v in CFLAGS CXXFLAGS CXX11FLAGS CXX14FLAGS CXX17FLAGS CXX20FLAGS; do echo "$v = $flags"; done
echo "LDFLAGS =${ldflags:+ }${ldflags# }"
