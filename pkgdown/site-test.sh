#!/usr/bin/env bash
# Installs the pinned browser driver (playwright-core, no browser download)
# and opens every page of docs/ in Debian's headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f docs/index.html ] || { echo "site-test: no site in docs/: run 'make site' first" >&2; exit 1; }
command -v chromium >/dev/null || [ -n "${CHROMIUM:-}" ] ||
  { echo "site-test: chromium not found ($(bash tools/system-deps.sh --hint chromium), or set CHROMIUM)" >&2; exit 1; }
(cd pkgdown/site-test && npm ci --silent --no-audit --no-fund)
node pkgdown/site-test/site-test.mjs docs build/site-screenshots
