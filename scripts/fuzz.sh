#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers) and
# runs every one of them at once for FUZZ_SECONDS seconds (30 unless told), starting from
# the seeds tests/fuzz/make_seeds.py writes. A crash, leak or sanitizer report fails the run
# and leaves its input under build/fuzz-crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
targets=(fuzz_archive fuzz_version_file fuzz_settings fuzz_mci_command fuzz_card_table fuzz_jpeg)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=build-fuzz/run
rm -rf "$work"
mkdir -p "$work/tmp" build/fuzz-crashes
python3 tests/fuzz/make_seeds.py "$work/seeds"

pids=()
for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t"
    TMPDIR="$PWD/$work/tmp" "build-fuzz/bin/$t" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="build/fuzz-crashes/$t-" \
        "build-fuzz/corpus/$t" "$work/seeds/$t" >"$work/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -n1)
    echo "$t: ${runs:-?} executions in ${seconds} s, $status"
    [ "$status" = ok ] || tail -n 40 "$work/$t.log"
done
rm -rf "$work/tmp"
[ "$failed" -eq 0 ] || { echo "fuzzing found a fault; inputs in build/fuzz-crashes/" >&2; exit 1; }
