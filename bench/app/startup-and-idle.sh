#!/usr/bin/env bash
# The utility's start and rest, as a desktop user meets them: on a fresh X
# server (Xvfb) with a window manager (openbox), the time from starting the
# program to its main window being mapped, and the processor time it uses
# while it sits idle afterwards. Prints the figures; asserts nothing (goals:
# mapped in under 1 s, no processor time at rest). On a loaded machine the
# wall time stretches; the processor time used up to the map does not.
# Usage: startup-and-idle.sh UTILITY [RUNS] [IDLE_SECONDS]
set -u
utility=$1
runs=${2:-5}
idle=${3:-10}

for tool in xvfb-run openbox xdotool timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ -z "${KORVEL_IN_XVFB:-}" ]; then
    exec timeout -k 10 $((runs * (idle + 20) + 30)) xvfb-run -a -s "-screen 0 1600x1000x24" \
        env KORVEL_IN_XVFB=1 bash "$0" "$@"
fi

work=$(mktemp -d)
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb LANG=C.UTF-8
openbox >/dev/null 2>&1 &
wm=$!
pid=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid"; fi 2>/dev/null; kill "$wm"; rm -rf "$work"' EXIT
sleep 1

ticks=$(getconf CLK_TCK)
# User and system time of the process so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

for run in $(seq "$runs"); do
    begin=$(date +%s%N)
    "$utility" >/dev/null 2>&1 &
    pid=$!
    # Waits for the map (visible) of the main window, looking every 20 ms
    # (xdotool's own --sync looks only every half second).
    until xdotool search --onlyvisible --name '^Vexlor Utility$' >/dev/null 2>&1; do
        sleep 0.02
    done
    mapped=$(date +%s%N)
    used=$(cpu_ticks "$pid")  # its own processor time to the map: what load does not stretch
    sleep 2  # the first paint and the settling after it
    before=$(cpu_ticks "$pid")
    sleep "$idle"
    after=$(cpu_ticks "$pid")
    printf 'run %d: mapped after %d ms (%d ms of processor time); idle for %d s: %d clock ticks of processor time (%d per s)\n' \
        "$run" $(((mapped - begin) / 1000000)) $((used * 1000 / ticks)) "$idle" $((after - before)) "$ticks"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null
    pid=
done
