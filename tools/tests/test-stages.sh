#!/usr/bin/env bash
# tools/test against stand-ins for every tool it calls (cmake, ctest,
# install-deps, fuzz-check, localedef): each case makes one call fail and checks that the
# later stages still run, that the closing list gives each stage's verdict and
# that the exit status tells whether any stage failed.
#   tools/tests/test-stages.sh [tools/test]
set -euo pipefail
script=$(realpath "${1:-$(dirname "$0")/../test}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the script in a tree of its own, and the stand-ins: each logs its
# command line and fails when that line matches $FAIL_CALL.
mkdir -p "$work/tree/tools" "$work/bin"
cp "$script" "$work/tree/tools/test"
stand_in() {
  cat >"$1" <<'STUB'
#!/usr/bin/env bash
call="$(basename "$0") $*"
echo "$call" >>"$CALL_LOG"
[[ -z "$FAIL_CALL" || "$call" != $FAIL_CALL ]]
STUB
  chmod +x "$1"
}
for tool in bin/cmake bin/ctest bin/localedef tree/tools/install-deps tree/tools/fuzz-check; do
  stand_in "$work/$tool"
done

failures=0
# check <case> <arguments> <call to fail> <exit status> <stage=verdict>...
check() {
  local name=$1 args=$2 fail=$3 want_status=$4
  shift 4
  local out=$work/out status=0
  : >"$work/calls"
  PATH="$work/bin:$PATH" CALL_LOG=$work/calls FAIL_CALL=$fail JOBS=1 \
    "$work/tree/tools/test" $args >"$out" 2>&1 || status=$?
  local problems=()
  ((status == want_status)) || problems+=("exit status $status, expected $want_status")
  local listed
  listed=$(sed -n '/^== stages$/,/^== /p' "$out" | grep -c '^   ' || true)
  (($# == listed)) || problems+=("$listed stages listed, expected $#")
  local expect stage verdict
  for expect in "$@"; do
    stage=${expect%=*} verdict=${expect##*=}
    grep -Eq "^   $stage +$verdict +[0-9]+m[0-9]{2}s wall +[0-9]+m[0-9]{2}s cpu$" "$out" ||
      problems+=("no line '$stage $verdict' with its times")
  done
  if ((want_status != 0)); then
    grep -q "^== [0-9]* of $# stages failed: " "$out" || problems+=("no closing count of failed stages")
  else
    grep -qx "== all $# stages passed" "$out" || problems+=("no closing 'all passed' line")
  fi
  if ((${#problems[@]} > 0)); then
    failures=$((failures + 1))
    echo "FAIL $name"
    printf '  %s\n' "${problems[@]}"
    sed 's/^/  | /' "$out"
  else
    echo "ok   $name"
  fi
}

install=install-deps default_build="default: configure and build" default_tests="default: tests"
desktop_tests="default: desktop tests" comma_tests="default: gui tests, comma locale"
asan_build="asan: configure and build" asan_tests="asan: tests" fuzz="fuzz: corpora and mutations"

check "every stage passes" "" "" 0 \
  "$install=passed" "$default_build=passed" "$default_tests=passed" "$desktop_tests=passed" \
  "$comma_tests=passed" "$asan_build=passed" "$asan_tests=passed" "$fuzz=passed"
check "the default tests fail" "" "ctest --preset default * -LE desktop" 1 \
  "$install=passed" "$default_build=passed" "$default_tests=FAILED" "$desktop_tests=passed" \
  "$comma_tests=passed" "$asan_build=passed" "$asan_tests=passed" "$fuzz=passed"
check "the sanitizer build fails to configure" "" "cmake --preset asan" 1 \
  "$install=passed" "$default_build=passed" "$default_tests=passed" "$desktop_tests=passed" \
  "$comma_tests=passed" "$asan_build=FAILED" "$asan_tests=passed" "$fuzz=passed"
check "installing fails" "" "install-deps*" 1 \
  "$install=FAILED" "$default_build=passed" "$default_tests=passed" "$desktop_tests=passed" \
  "$comma_tests=passed" "$asan_build=passed" "$asan_tests=passed" "$fuzz=passed"
check "the last stage fails" "" "fuzz-check*" 1 \
  "$install=passed" "$default_build=passed" "$default_tests=passed" "$desktop_tests=passed" \
  "$comma_tests=passed" "$asan_build=passed" "$asan_tests=passed" "$fuzz=FAILED"
check "the desktop tests fail" "" "ctest --preset default * -L desktop" 1 \
  "$install=passed" "$default_build=passed" "$default_tests=passed" "$desktop_tests=FAILED" \
  "$comma_tests=passed" "$asan_build=passed" "$asan_tests=passed" "$fuzz=passed"
check "the gui tests under the comma locale fail" "" "ctest --preset default * -L gui" 1 \
  "$install=passed" "$default_build=passed" "$default_tests=passed" "$desktop_tests=passed" \
  "$comma_tests=FAILED" "$asan_build=passed" "$asan_tests=passed" "$fuzz=passed"
check "--quick runs the default build only" "--quick" "cmake --build --preset default*" 1 \
  "$install=passed" "$default_build=FAILED" "$default_tests=passed" "$desktop_tests=passed" \
  "$comma_tests=passed"

# A stage stops at its first failing command: a configure that fails is not
# followed by that stage's build.
: >"$work/calls"
PATH="$work/bin:$PATH" CALL_LOG=$work/calls FAIL_CALL="cmake --preset asan" JOBS=1 \
  "$work/tree/tools/test" >/dev/null 2>&1 || true
if grep -q '^cmake --build --preset asan' "$work/calls" || ! grep -q '^ctest --preset asan' "$work/calls"; then
  failures=$((failures + 1))
  echo "FAIL a stage stops at its first failing command"
  sed 's/^/  | /' "$work/calls"
else
  echo "ok   a stage stops at its first failing command"
fi

((failures == 0))
