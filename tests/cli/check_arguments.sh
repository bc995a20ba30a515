#!/usr/bin/env bash
# The three programs' command lines: every bad argument is refused with one line on standard
# error and exit status 2 before anything starts; --help, --version and --list-ports work with
# no display at all.
set -u
bin=${1:?usage: check_arguments.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenario="$work/s.scenario"
echo "0 start" >"$scenario"
touch "$work/file"
mkfifo "$work/pipe" # a pipe nobody writes: a read of it would wait for ever
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$@" >"$work/out" 2>"$work/err"; }

# program | arguments | words the refusal must hold
while IFS='|' read -r program arguments words; do
    [ -n "$program" ] || continue
    eval "set -- $arguments"
    run "$program" "$@"
    status=$?
    lines=$(wc -l <"$work/err")
    if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ] || [ -s "$work/out" ] ||
        ! grep -q -- "$words" "$work/err"; then
        fail "$program $arguments: status $status, $lines line(s): $(cat "$work/err" "$work/out")"
    fi
done <<CASES
orbek-station|--simulate --speed inf|--speed
orbek-station|--simulate --speed nan|--speed
orbek-station|--simulate --speed 0|--speed
orbek-station|--simulate --speed 1001|--speed
orbek-station|--simulate --speed 2x|--speed
orbek-station|--speed 2|needs --simulate
orbek-station|--faults $scenario|needs --simulate
orbek-station|--simulate --faults $work|is a folder
orbek-station|--simulate --faults $work/none|no file
orbek-station|--simulate --faults $work/pipe|is a named pipe, not a regular file
orbek-station|--base $work/file|is a file
orbek-station|stray|unexpected argument
orbek-station|--bogus|unknown option
orbek-station|--base|needs a value
orbek-station|--simulate=yes|takes no value
orbek-station|--mqtt http://lab|no mqtt://
orbek-station|--mqtt mqtt://lab:65536|port
orbek-station|--mqtt mqtt://user:word@lab|only a host
orbek-station|--station-name lab/3|holds
orbek-station|--on-event ''|needs a program
orbek-sim|--speed inf|--speed
orbek-sim|--speed nan|--speed
orbek-sim|--speed 1e9|--speed
orbek-sim|--duration 1e30|--duration
orbek-sim|--duration -1|--duration
orbek-sim|--port 15|--port
orbek-sim|--duration 0.1 --port 2.5|--port
orbek-sim|--scenario $work/pipe|is a named pipe, not a regular file
orbek-sim|--base $work/file|is a file
orbek-sim|--scenario $work|is a folder
orbek-sim|--fault 'x silence'|--fault
orbek-sim|stray|unexpected argument
orbek-replay|--live --speed inf $scenario|--speed
orbek-replay|--speed 2 $scenario|needs --live
orbek-replay|--base $work/file $scenario|is a file
orbek-replay|$work|is a folder
orbek-replay|--compare $work $scenario|is a folder
orbek-replay|--tolerance soon $scenario|--tolerance
orbek-replay|--mqtt mqtt://lab $scenario|needs --live
orbek-replay|--live --mqtt mqtt:// $scenario|names no host
orbek-replay|$scenario stray|unexpected argument
orbek-replay||no scenario
orbek-replay|--check-recording $scenario --compare $scenario|no --compare
orbek-replay|--base-from $work --base $work $scenario|do not go together
CASES

for program in orbek-station orbek-sim orbek-replay; do
    for option in --help --version; do
        run "$program" "$option"
        [ $? -eq 0 ] && [ -s "$work/out" ] && [ ! -s "$work/err" ] ||
            fail "$program $option without a display: $(cat "$work/err")"
    done
    grep -q "^$program [0-9]" "$work/out" || fail "$program --version prints $(cat "$work/out")"
done

# Where COM n goes, told without a display: a link that leads nowhere is marked missing.
mkdir "$work/Station"
ln -s "$work/gone" "$work/Station/com3"
run orbek-station --list-ports --base "$work/Station"
[ $? -eq 0 ] || fail "--list-ports: $(cat "$work/err")"
grep -q "^COM  3  $work/gone .*(link com3) missing" "$work/out" ||
    fail "--list-ports does not mark COM 3: $(cat "$work/out")"
[ "$(grep -c '^COM ' "$work/out")" -eq 14 ] || fail "--list-ports does not list 14 ports"

[ "$failures" -eq 0 ] || exit 1
echo "arguments: every refusal clear, help and version without a display"
