# make        build everything into build/bin/
# make run    install what is missing, build, and start the window
# make test   install what is missing, build, and run every test
# make test-asan  the core, command-line, media and corpus tests under AddressSanitizer and UBSan
JOBS ?= $(shell nproc)

.PHONY: all build deps run test test-asan bench clean

all: build

build:
	@test -f build/CMakeCache.txt || cmake --preset default
	cmake --build build -j $(JOBS)

deps:
	./scripts/setup-deps.sh

run: deps build
	./build/bin/twinsifter

test: deps build
	ctest --preset default -j $(JOBS)

test-asan: deps
	@test -f build-asan/CMakeCache.txt || cmake --preset asan
	cmake --build build-asan -j $(JOBS) --target twinsifter-core-tests twinsifter-cli-tests \
	  twinsifter-media-tests fuzz-corpus-tests data-files
	ctest --preset asan -j $(JOBS)

bench: build
	./scripts/setup-deps.sh --bench
	./bench/compare.sh

clean:
	rm -rf build build-asan
