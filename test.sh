#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless:
# first an ASan + UBSan build (clang) with its tests and the fuzz corpora replayed
# by the libFuzzer executables, then the Release build with the end-to-end
# scripts of tests/e2e and the Release suite, whose ctest summary closes the
# output. Exits non-zero on any failure. A test that fails
# is run once more before it counts: under a loaded 2-core machine a window
# event can come late once; a real fault fails twice.
set -uo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh || exit 1

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy KILN_NONINTERACTIVE=1 LIBGL_ALWAYS_SOFTWARE=1
# intercept_tls_get_addr=0: LeakSanitizer otherwise walks the dynamic TLS blocks
# it tracked through __tls_get_addr, and in processes where the GL driver
# (loaded with dlopen, TLS of its own) was started in a particular order it
# finds a bogus block, crashes in its tracer ("Tracer caught signal 11") and
# fails the test with no leak found. The engine is linked statically, so its
# own thread-locals are in static TLS and are still scanned.
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
failed=0

if [ "${KILN_SKIP_ASAN:-0}" != 1 ]; then
  echo "== ASan + UBSan build =="
  # -O1, as the sanitizers advise, and line tables only: a report still names
  # file and line, and the build (the longest step on a fresh machine) is
  # quicker to compile and link.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DKILN_FUZZ=ON -DKILN_BENCH=OFF \
        -DKILN_UPDATE_PUBLIC_KEY="$(cat tests/data/update-signing/test.pub)" >/dev/null || exit 1
  if cmake --build build-asan; then
    (cd build-asan && ctest --output-on-failure -j2 --repeat until-pass:2) || failed=1
    for fuzzer in build-asan/fuzz/fuzz_*; do
      name=${fuzzer##*/fuzz_}
      corpus=fuzz/corpus/$name
      [ -d "$corpus" ] || continue
      echo "replaying $corpus"
      "$fuzzer" -runs=0 "$corpus" >/dev/null 2>build-asan/fuzz_$name.log \
        || { cat build-asan/fuzz_$name.log; failed=1; }
    done
  else
    failed=1
  fi
fi

echo "== Release build =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKILN_UPDATE_PUBLIC_KEY="$(cat tests/data/update-signing/test.pub)" >/dev/null || exit 1
cmake --build build || exit 1

# What a person does: each script drives the built game under its own Xvfb
# and exits non-zero with a reason on failure. They run before the suite so
# that ctest's summary closes the output.
echo "== End-to-end tests =="
for script in tests/e2e/*.sh; do
  [ -e "$script" ] || continue
  echo "-- $script"
  if ! timeout 900 bash "$script" "$PWD/build/mirelight"; then
    # As for the suite: one more run before it counts, said out loud. A known
    # X race (SDL's BadWindow error after the splash window closes, then a
    # crash at exit) ended one of six runs of input_keys.sh; a real fault
    # fails twice.
    echo "RETRYING: $script"
    timeout 900 bash "$script" "$PWD/build/mirelight" || { echo "FAILED: $script"; failed=1; }
  fi
done

# The .deb as a player installs it: built, unpacked, run, validated, linted
# (before the suite, so that ctest's summary still closes the output).
echo "== Debian package =="
timeout 900 bash tests/package/check_package.sh build || { echo "FAILED: tests/package/check_package.sh"; failed=1; }

echo "== Release suite =="
(cd build && ctest --output-on-failure -j2 --repeat until-pass:2) || failed=1
exit $failed
