#!/usr/bin/env bash
# The idle cost of the editor: started on a fresh sample game under Xvfb with
# openbox (tools/desktop-session) and left alone, the CPU time of the whole
# process (every thread, the software renderer's too) over the wall time of
# 10 s, once its 3D view is shown and the opening's frames are done, against
# the same of the bare preview (bench/bare), whose window of the same size only
# clears and presents a frame at the view's rate: the software driver's cost
# of those frames, which moves from CPU to CPU, is on both sides. Five rounds,
# each starting both anew with the view as stored and again with it at
# 461 x 461 (their order swapped every round); the view as stored gives the
# RATIO line, a median with the rounds' range.
#   bench/idle_cost.sh [build folder]     (default build/bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target="<= 1.9"
name=idle_editor_vs_bare_preview
if [[ "${1:-}" != --on-desktop ]]; then
  build=$(cd "${1:-$root/build/bench}" && pwd)
  cmake --build "$build" --target Dravolinth2000 make-sample bare-preview >/dev/null
  exec "$root/tools/desktop-session" bash "$0" --on-desktop "$build"
fi
build=$2
if ! command -v xdotool >/dev/null; then
  echo "RATIO $name unmeasured (target $target): xdotool is missing (tools/install-deps)"
  exit 1
fi

work=$(mktemp -d)
running=""
cleanup() {
  [[ -n "$running" ]] && kill "$running" 2>/dev/null && wait "$running" 2>/dev/null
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

# find_view <pid>: the id of the process's shown 3D view window, into $view.
find_view() {
  local tries
  view=""
  # windows come and go while it starts (a search that meets one going fails): ask again
  for ((tries = 0; tries < 300; ++tries)); do
    sleep 0.2
    view=$(xdotool search --all --onlyvisible --pid "$1" --name "^3D View" 2>/dev/null | head -n 1) || true
    [[ -z "$view" ]] || return 0
  done
  return 1
}

# measure <pid> <view size WxH or empty>: the process's CPU time over 10 s of
# wall time once its view has that size and its first frames are done, into
# $ratio, and the view's size into $size; the process is ended.
measure() {
  find_view "$1" || return 1
  [[ -z "$2" ]] || xdotool windowsize "$view" "${2%x*}" "${2#*x}"
  sleep 3 # the opening's frames and first paints
  size=$(xdotool getwindowgeometry "$view" | sed -n 's/.*Geometry: //p')
  local cpu0 wall0 cpu1 wall1
  cpu0=$(cpu_seconds "$1") wall0=$(date +%s.%N)
  sleep 10
  cpu1=$(cpu_seconds "$1") wall1=$(date +%s.%N)
  kill "$1"
  wait "$1" 2>/dev/null || true
  running=""
  ratio=$(awk -v c0="$cpu0" -v c1="$cpu1" -v w0="$wall0" -v w1="$wall1" 'BEGIN { printf "%.4f", (c1 - c0) / (w1 - w0) }')
}

# idle_ratio <view size WxH or empty>: the editor's CPU time over wall time
# with its view at that size (as stored when empty), over the bare preview's
# with its window at the same size, into $ratio; both into $editor_load and
# $bare_load, the two sizes into $editor_size and $size.
idle_ratio() {
  cp "$work/sample.reg" "$work/round.reg"
  (cd "$work/sample" && DRAVOLINTH_REGISTRY_FILE="$work/round.reg" \
    exec "$build/editor/Dravolinth2000" "$work/sample/Models/crate.msh") >/dev/null 2>&1 &
  running=$!
  measure "$running" "$1" || return 1
  editor_load=$ratio
  editor_size=$size
  (cd "$work" && exec "$build/bench/bare-preview" "${editor_size%x*}" "${editor_size#*x}") >/dev/null 2>&1 &
  running=$!
  measure "$running" "$editor_size" || return 1
  bare_load=$ratio
  # the view's square rule may give the bare window a few rows more or less
  # than a view placed as stored
  awk -v a="$size" -v b="$editor_size" 'BEGIN { split(a, p, "x"); split(b, q, "x");
    r = p[1] * p[2] / (q[1] * q[2]); exit !(r > 0.97 && r < 1.03) }' ||
    { echo "the bare preview's window is $size, the editor's view $editor_size"; return 1; }
  ratio=$(awk -v e="$editor_load" -v b="$bare_load" 'BEGIN { printf "%.3f", e / b }')
}

fail() {
  echo "RATIO $name unmeasured (target $target): the editor or the bare preview showed no 3D view"
  exit 1
}
stored=() wide=()
for round in 1 2 3 4 5; do
  for side in $( ((round % 2)) && echo "stored 461" || echo "461 stored"); do
    if [[ $side == stored ]]; then
      idle_ratio "" || fail
      stored+=("$ratio")
    else
      idle_ratio 461x461 || fail
      wide+=("$ratio")
    fi
    echo "round $round, view ${side/461/at 461 x 461}: editor $editor_load ($editor_size), bare preview $bare_load ($size) of a CPU: $ratio"
  done
done

# median [min-max] of the arguments
spread() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f [%.2f-%.2f]", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
echo "view at 461 x 461: $(spread "${wide[@]}")"
echo "RATIO $name $(spread "${stored[@]}") (target $target)"
