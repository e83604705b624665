# Runs one libFuzzer target from a throw-away copy of its seeds (libFuzzer
# adds to the corpus folder), under the memory and per-input time limits every
# run shares and the leak suppressions of fuzz/leak_suppressions.txt. Extra
# arguments (-max_total_time, -runs, ...) go to libFuzzer.
FUZZ_RSS_LIMIT_MB=2048
FUZZ_INPUT_TIMEOUT_S=10
FUZZ_LEAK_SUPPRESSIONS=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../fuzz" && pwd)/leak_suppressions.txt

# Laying out one message must take far less than a person waits for a window
# that stopped answering.
fuzz_input_timeout() {
  case "$(basename "$1")" in
    fenro_fuzz_html_layout) echo 2 ;;
    *) echo "$FUZZ_INPUT_TIMEOUT_S" ;;
  esac
}

fuzz_seeds() {
  case "$(basename "$1")" in
    fenro_fuzz_mime_message) echo tests/fixtures/mail/*.eml tests/fixtures/hostile/*.eml ;;
    fenro_fuzz_html_sanitizer | fenro_fuzz_html_layout) echo fuzz/seeds/html/* ;;
    fenro_fuzz_calendar_invitation) echo tests/fixtures/calendar/*.ics ;;
  esac
}

run_fuzzer() {
  local fuzzer=$1; shift
  local corpus; corpus=$(mktemp -d)
  local seeds; seeds=$(fuzz_seeds "$fuzzer")
  # shellcheck disable=SC2086
  [ -z "$seeds" ] || cp $seeds "$corpus"/
  local status=0
  LSAN_OPTIONS="suppressions=$FUZZ_LEAK_SUPPRESSIONS${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "$fuzzer" -rss_limit_mb="$FUZZ_RSS_LIMIT_MB" -timeout="$(fuzz_input_timeout "$fuzzer")" "$@" "$corpus" || status=$?
  rm -rf "$corpus"
  return "$status"
}
