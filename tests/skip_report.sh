#!/usr/bin/env bash
# The list printed after a CTest run: skips logged the way the tests log
# them (lib.sh), reported by report_skipped.sh. Each skip shows its reason;
# a missing package is one line, however many parts it stopped and
# whatever each said; the apt-get install line comes last.
# Usage: skip_report.sh
set -uo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=tests/lib.sh
source "$here/lib.sh"

log=$work/skipped-tests.txt
# logged NAME BODY: runs BODY as a test script named NAME would, with lib.sh.
logged() {
    PARENDIAG_SKIP_LOG=$log PARENDIAG_TEST_NAME=$1 bash -c "source '$here/lib.sh'; $2" >/dev/null
}
logged e2e.text_mode 'skip "no text mode here"'
logged e2e.strace 'needs parendiag-no-such-tool strace'
logged e2e.streams 'note_skipped e2e.streams.second_write "strace cannot run" "apt-get install strace"; finish'
logged real.gcc 'note_skipped g++.link.lld "ld.lld not found" "apt-get install lld"; finish'
logged e2e.ptrace 'skip "strace cannot trace here" "a machine that allows ptrace"'
# As skip_log.cpp writes it, here with the CR LF of a Windows text stream.
printf 'rows/table.agrees/too_long\ta stream cuts it into pieces\t\r\n' >>"$log"
status=0
out=$(bash "$here/report_skipped.sh" "$log") || status=$?

if [[ $status == 0 ]]; then pass "status 0"; else fail status "$status"; fi
for line in '  e2e.text_mode: no text mode here' '  rows/table.agrees/too_long: a stream cuts it into pieces' \
    '  strace: e2e.strace, e2e.streams.second_write' '  lld: g++.link.lld' \
    '  a machine that allows ptrace: e2e.ptrace (strace cannot trace here)'; do
    if grep -qxF -- "$line" <<<"$out"; then pass "shows: $line"; else fail shows "no line '$line'"; fi
done
if [[ $(tail -n 1 <<<"$out") == 'apt-get install lld strace' ]]; then pass "apt-get line last"; else
    fail apt_get_line "the last line is '$(tail -n 1 <<<"$out")'"
fi
if [[ -z $(bash "$here/report_skipped.sh" "$work/none") ]]; then pass "nothing skipped, nothing said"; else
    fail empty "a report without skips"
fi
if [[ $status != 0 ]] || ((failures)); then echo "    | ${out//$'\n'/$'\n'    | }"; fi
finish
