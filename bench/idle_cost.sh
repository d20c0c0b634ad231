#!/usr/bin/env bash
# The idle cost of the editor: started on a fresh sample game under Xvfb with
# openbox (tools/desktop-session) and left alone, the CPU time of the whole
# process (every thread, the software renderer's too) over the wall time of
# 10 s, once its 3D view is shown and the opening's frames are done. Five
# rounds, each starting the editor anew with the view as stored and again
# with it at 461 x 461 (their order swapped every round); the view as stored
# gives the RATIO line, a median with the rounds' range.
#   bench/idle_cost.sh [build folder]     (default build/bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target="<= 0.14"
name=idle_editor_cpu_over_wall
if [[ "${1:-}" != --on-desktop ]]; then
  build=$(cd "${1:-$root/build/bench}" && pwd)
  cmake --build "$build" --target Dravolinth2000 make-sample >/dev/null
  exec "$root/tools/desktop-session" bash "$0" --on-desktop "$build"
fi
build=$2
if ! command -v xdotool >/dev/null; then
  echo "RATIO $name unmeasured (target $target): xdotool is missing (tools/install-deps)"
  exit 1
fi

work=$(mktemp -d)
editor=""
cleanup() {
  [[ -n "$editor" ]] && kill "$editor" 2>/dev/null && wait "$editor" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$build/tools/sample-game/make-sample" "$work/sample" "$work/sample.reg" >/dev/null

# CPU seconds of a process so far: user and system time of all its threads.
cpu_seconds() {
  local fields
  read -r -a fields < <(sed 's/.*) //' "/proc/$1/stat")
  # after the name, the state is field 0: utime and stime are fields 11 and 12
  awk -v u="${fields[11]}" -v s="${fields[12]}" -v hz="$(getconf CLK_TCK)" 'BEGIN { print (u + s) / hz }'
}

# idle_ratio <view side or empty>: one round's CPU time over wall time, into $ratio.
idle_ratio() {
  cp "$work/sample.reg" "$work/round.reg"
  (cd "$work/sample" && DRAVOLINTH_REGISTRY_FILE="$work/round.reg" \
    exec "$build/editor/Dravolinth2000" "$work/sample/Models/crate.msh") >/dev/null 2>&1 &
  editor=$!
  # windows come and go while it starts (a search that meets one going fails): ask again
  local view="" tries
  for ((tries = 0; tries < 300; ++tries)); do
    sleep 0.2
    view=$(xdotool search --onlyvisible --name "^3D View" 2>/dev/null | head -n 1) || true
    [[ -z "$view" ]] || break
  done
  [[ -n "$view" ]] || return 1
  [[ -z "$1" ]] || xdotool windowsize "$view" "$1" "$1"
  sleep 3 # the opening's frames and first paints
  local cpu0 wall0 cpu1 wall1
  cpu0=$(cpu_seconds "$editor") wall0=$(date +%s.%N)
  sleep 10
  cpu1=$(cpu_seconds "$editor") wall1=$(date +%s.%N)
  kill "$editor"
  wait "$editor" 2>/dev/null || true
  editor=""
  ratio=$(awk -v c0="$cpu0" -v c1="$cpu1" -v w0="$wall0" -v w1="$wall1" 'BEGIN { printf "%.3f", (c1 - c0) / (w1 - w0) }')
}

fail() {
  echo "RATIO $name unmeasured (target $target): the editor showed no 3D view"
  exit 1
}
stored=() wide=()
for round in 1 2 3 4 5; do
  for side in $( ((round % 2)) && echo "stored 461" || echo "461 stored"); do
    if [[ $side == stored ]]; then
      idle_ratio "" || fail
      stored+=("$ratio")
    else
      idle_ratio 461 || fail
      wide+=("$ratio")
    fi
  done
  echo "round $round: view as stored ${stored[-1]}, view at 461 x 461 ${wide[-1]}"
done

# median [min-max] of the arguments
spread() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f [%.2f-%.2f]", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
echo "view at 461 x 461: $(spread "${wide[@]}")"
echo "RATIO $name $(spread "${stored[@]}") (target $target)"
