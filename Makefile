# make        build everything into build/bin/
# make run    install what is missing, build, and start the window
# make test   install what is missing, build, and run every test
JOBS ?= $(shell nproc)

.PHONY: all build deps run test bench clean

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

bench: build
	./scripts/setup-deps.sh --bench
	./bench/compare.sh

clean:
	rm -rf build
