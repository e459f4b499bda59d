# The two set-up commands: `make test` and `make demo`. Both install what is missing first.
.PHONY: deps test test-slow test-tsan build release demo bench fuzz format format-check screenshots clean test-windows \
        package test-package package-windows screenshots-windows qt-windows test-fresh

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

# The threaded core (receive thread, jobs, protocol, virtual display) under ThreadSanitizer; the
# window stays under ASan/UBSan, since Qt itself is not built for ThreadSanitizer.
test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# The README's `make test` and `make demo` on a fresh Debian 12 system made for the purpose from
# this work tree's current commit (as root; see scripts/fresh-machine-test.sh).
test-fresh:
	bash scripts/install-deps.sh fresh
	JOBS=$(JOBS) bash scripts/fresh-machine-test.sh

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

bench: release
	bash scripts/run-bench.sh build/release

demo: release
	bash scripts/demo.sh build/release

screenshots: release
	bash scripts/screenshots.sh build/release

# Qt for Windows, cross-built from Debian's qt6-base source into a cache outside the build tree
# (about half an hour the first time); the Windows targets below build it when it is missing.
qt-windows: deps
	JOBS=$(JOBS) bash scripts/build-qt-windows.sh

# The Windows build (mingw-w64), the window included, and its tests under Wine; see
# scripts/test-windows.sh.
test-windows:
	JOBS=$(JOBS) bash scripts/test-windows.sh

# Pictures of the Windows window under Wine on Xvfb, both languages: build/screenshots-windows/.
screenshots-windows:
	JOBS=$(JOBS) bash scripts/screenshots-windows.sh

# The Debian package build/release/vistrel_<version>_<arch>.deb (cmake/Packaging.cmake), from the
# release build: only what the package installs is built here, and `make release` builds the rest
# into the same folder.
package: deps
	bash scripts/install-deps.sh package
	cmake --preset release -DVISTREL_PACKAGE=ON
	cmake --build --preset release -j $(JOBS) --target package_contents
	cpack --preset package

# Checks the package, installs it on this machine (as root), runs the installed programs and
# removes it again; see scripts/test-package.sh.
test-package: package
	bash scripts/test-package.sh build/release

# The zip of the Windows programs (the window with its Qt, vistrel-cli.exe), checked in a clean
# Wine prefix; see scripts/package-windows.sh.
package-windows:
	JOBS=$(JOBS) bash scripts/package-windows.sh

# Fuzzes the settings JSON reader and the frame cutter, FUZZ_SECONDS each (clang and libFuzzer;
# not part of `make test`; CI runs a short round).
FUZZ_SECONDS ?= 120
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run -Werror

clean:
	rm -rf build
