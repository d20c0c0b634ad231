# Shared by tools/fuzz-check and tools/fuzz; sourced, not run.
# Needs $root (the repository) and $build (a FUZZ=ON build folder).

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Headless, and never the user's registry file.
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy EGL_PLATFORM=surfaceless
export DRAVOLINTH_REGISTRY_FILE=$(mktemp -d)/registry.reg

# The names of the built fuzz targets: fuzz/<name>.cpp became fuzz_<name>.
fuzz_targets() {
  local fuzzer name
  for fuzzer in "$build"/fuzz/fuzz_*; do
    name=${fuzzer##*/fuzz_}
    [[ -x "$fuzzer" && "$name" != *_seeds ]] && echo "$name"
  done
  return 0
}

# Fills folder $2 with the regression corpus of target $1: the checked-in
# inputs of fuzz/corpus/<name>/ and the seeds its _seeds program writes.
fill_corpus() {
  local name=$1 folder=$2
  mkdir -p "$folder"
  if [[ -d "$root/fuzz/corpus/$name" ]]; then
    cp -r "$root/fuzz/corpus/$name/." "$folder/"
  fi
  if [[ -x "$build/fuzz/fuzz_${name}_seeds" ]]; then
    "$build/fuzz/fuzz_${name}_seeds" "$folder"
  fi
}

# Prints the inputs a failed run left in folder $1, by path and in hex, so
# that none is lost with its folder.
show_failing_inputs() {
  local file
  for file in "$1"/*; do
    [[ -f "$file" ]] && show_input "$file"
  done
  return 0
}

show_input() {
  local size
  size=$(stat -c %s "$1")
  echo "failing input: $1 ($size bytes)"
  xxd -l 4096 "$1"
  ((size <= 4096)) || echo "... (first 4096 of $size bytes)"
}
