# Runs one libFuzzer target from a throw-away copy of its seeds (libFuzzer
# adds to the corpus folder), under the memory and per-input time limits every
# run shares. Extra arguments (-max_total_time, -runs, ...) go to libFuzzer.
FUZZ_RSS_LIMIT_MB=2048
FUZZ_INPUT_TIMEOUT_S=10

fuzz_seeds() {
  case "$(basename "$1")" in
    fenro_fuzz_mime_message) echo tests/fixtures/mail/*.eml tests/fixtures/hostile/*.eml ;;
    fenro_fuzz_html_sanitizer) echo fuzz/seeds/html/* ;;
  esac
}

run_fuzzer() {
  local fuzzer=$1; shift
  local corpus; corpus=$(mktemp -d)
  local seeds; seeds=$(fuzz_seeds "$fuzzer")
  # shellcheck disable=SC2086
  [ -z "$seeds" ] || cp $seeds "$corpus"/
  local status=0
  "$fuzzer" -rss_limit_mb="$FUZZ_RSS_LIMIT_MB" -timeout="$FUZZ_INPUT_TIMEOUT_S" "$@" "$corpus" || status=$?
  rm -rf "$corpus"
  return "$status"
}
