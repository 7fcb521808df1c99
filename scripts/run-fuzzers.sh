#!/bin/bash
# Runs every libFuzzer target of a fuzz build for the given number of seconds each, starting from
# its seed corpus and dictionary. New inputs collect in <build>/fuzz-corpus/<target>/, crashes,
# leaks and timeouts in <build>/fuzz-findings/<target>/. Prints executions and findings per target
# and exits non-zero when any target found something. FUZZ_OPTIONS adds libFuzzer options, e.g.
# "-fork=1 -ignore_crashes=1" to go on past a finding.
#
#   scripts/run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
build=$(realpath "$1")
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fuzz_dir="$source_dir/tests/fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(url_fuzz room_url_fuzz deep_link_fuzz asset_request_fuzz csp_fuzz bridge_args_fuzz)
fi

dictionary() {
  case "$1" in
    url_fuzz | room_url_fuzz | deep_link_fuzz) echo "$fuzz_dir/url.dict" ;;
    asset_request_fuzz) echo "$fuzz_dir/asset.dict" ;;
    csp_fuzz) echo "$fuzz_dir/csp.dict" ;;
    bridge_args_fuzz) echo "$fuzz_dir/bridge.dict" ;;
  esac
}

status=0
summary=()
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/$target"
  if [ ! -x "$binary" ]; then
    echo "$target: not built (expected $binary)" >&2
    status=1
    summary+=("$target: NOT BUILT")
    continue
  fi
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$findings/")
  if dict=$(dictionary "$target") && [ -n "$dict" ]; then options+=(-dict="$dict"); fi
  # shellcheck disable=SC2206  # options are words on purpose
  options+=(${FUZZ_OPTIONS:-})
  echo "== $target: $seconds s"
  # The first folder receives what the run finds; the seeds are only read.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" "${options[@]}" "$corpus" "$fuzz_dir/corpus/$target" >"$log" 2>&1
  code=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # In fork mode only the progress lines count executions.
  [ -z "$execs" ] && execs=$(grep -a -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
  coverage=$(grep -a -o 'cov: [0-9]*' "$log" | tail -n 1)
  found=$(find "$findings" -type f | wc -l)
  line="$target: ${execs:-?} executions, ${coverage:-cov: ?}, $found finding(s), exit $code"
  echo "$line"
  summary+=("$line")
  if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    grep -a -E -m 5 'ERROR|SUMMARY|^[a-z].*\b(outside|changes|missing|lost|wrong|another|without|more than|refused|touched|opened)\b' "$log" >&2
    find "$findings" -type f -printf '  finding: %p\n' >&2
  fi
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
