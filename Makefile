# The two set-up commands: `make test` and `make demo`. Both install what is missing first.
.PHONY: deps test test-slow build release demo bench fuzz format format-check screenshots clean test-windows

JOBS ?= $(shell nproc)

deps:
	bash scripts/install-deps.sh

build: deps
	cmake --preset debug-test
	cmake --build --preset debug-test -j $(JOBS)

# Every test but those labelled slow (the whole Font Download of the real fonts at true line
# speed, some 12 minutes); `make test-slow` runs those.
test: build format-check
	ctest --preset debug-test -j $(JOBS) -LE slow

test-slow: build
	ctest --preset debug-test -L slow

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

bench: release
	bash scripts/run-bench.sh build/release

demo: release
	bash scripts/demo.sh build/release

screenshots: release
	bash scripts/screenshots.sh build/release

# The Windows build (mingw-w64) and its tests under Wine; see scripts/test-windows.sh.
test-windows:
	JOBS=$(JOBS) bash scripts/test-windows.sh

# Fuzzes the settings JSON reader for FUZZ_SECONDS (clang and libFuzzer; not part of `make test`).
FUZZ_SECONDS ?= 120
fuzz:
	bash scripts/install-deps.sh
	bash scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DFUZZ=ON -DVISTREL_BUILD_WINDOW=OFF \
	  -DVISTREL_BUILD_TESTS=OFF -DVISTREL_BUILD_BENCH=OFF
	cmake --build build/fuzz --target settings_json_fuzzer
	mkdir -p build/fuzz/corpus
	build/fuzz/fuzz/settings_json_fuzzer -max_total_time=$(FUZZ_SECONDS) build/fuzz/corpus fuzz/corpus

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run -Werror

clean:
	rm -rf build
