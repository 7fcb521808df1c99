#!/usr/bin/env bash
# Runs the launcher page tests: dumps the program's responses, installs playwright-core when it
# is missing, and runs node's test runner. Screenshots are left in BUILD_DIR/screenshots.
#   run-page-tests.sh DUMP_TOOL BUILD_DIR
set -euo pipefail

dump_tool=$1
build_dir=$2
here="$(cd "$(dirname "$0")" && pwd)"

export VEQ_LAUNCHER_RESPONSES="$build_dir/responses"
export VEQ_PAGE_SCREENSHOTS="$build_dir/screenshots"
rm -rf "$VEQ_LAUNCHER_RESPONSES"
mkdir -p "$VEQ_PAGE_SCREENSHOTS"
"$dump_tool" "$VEQ_LAUNCHER_RESPONSES"

cd "$here"
[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
exec node --test --test-reporter=spec ./*.test.mjs
