# The two set-up commands: `make test` and `make demo`. Both install what is missing first.
.PHONY: deps test build demo bench format format-check screenshots clean

JOBS ?= $(shell nproc)

deps:
	bash scripts/install-deps.sh

build: deps
	cmake --preset debug-test
	cmake --build --preset debug-test -j $(JOBS)

test: build format-check
	ctest --preset debug-test -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

bench: release
	bash scripts/run-bench.sh build/release

demo: release
	bash scripts/demo.sh build/release

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run -Werror

clean:
	rm -rf build
