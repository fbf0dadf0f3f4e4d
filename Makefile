# make        build everything into build/bin/
# make run    install what is missing, build, and start the window
# make test   install what is missing, build, and run every test
# make test-asan  the core, command-line, media and corpus tests under AddressSanitizer and UBSan
# make test-tsan  the worker pool, property pass and thumbnail worker under ThreadSanitizer (not in CI)
# make fuzz   runs each fuzz target for FUZZ_SECONDS (clang, build-fuzz/)
# make install  installs into PREFIX (/usr/local; DESTDIR is honoured)
# make deb    builds the Debian package build/twinsifter_VERSION_ARCH.deb
# make check-deb  builds the .deb, installs it here, runs it and removes it (CI)
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = result-file language mask archive picture store
PREFIX ?= /usr/local

.PHONY: all build deps run test test-asan test-tsan fuzz bench clean programs install deb check-deb

all: build

build:
	@test -f build/CMakeCache.txt || cmake --preset default
	cmake --build build -j $(JOBS)

deps:
	./scripts/setup-deps.sh

# What an install holds; the tests and benchmarks need not be built for it.
programs:
	@test -f build/CMakeCache.txt || cmake --preset default
	cmake --build build -j $(JOBS) --target twinsifter twinsifter-cli twinsifter-media twinsifter-mail-command

install: programs
	DESTDIR=$(DESTDIR) cmake --install build --prefix $(PREFIX) --strip

deb: programs
	cd build && cpack -G DEB

check-deb: deps
	./scripts/check-deb.sh

run: deps build
	./build/bin/twinsifter

test: deps build
	ctest --preset default -j $(JOBS)

test-asan: deps
	@test -f build-asan/CMakeCache.txt || cmake --preset asan
	cmake --build build-asan -j $(JOBS) --target twinsifter-core-tests twinsifter-cli-tests \
	  twinsifter-media-tests fuzz-corpus-tests data-files
	ctest --preset asan -j $(JOBS)

test-tsan: deps
	@test -f build-tsan/CMakeCache.txt || cmake --preset tsan
	cmake --build build-tsan -j $(JOBS) --target twinsifter-core-tests gui-ResultViewThumbnailTest \
	  twinsifter-media data-files
	ctest --preset tsan -j $(JOBS)

# New inputs go to build-fuzz/corpus/TARGET, crashing ones to build-fuzz/crashes/.
FUZZ_SEEDS_archive = tests/fixtures/rar
run-fuzzer = mkdir -p build-fuzz/corpus/$(1) && echo "== fuzz-$(1) for $(FUZZ_SECONDS) s" && \
  build-fuzz/bin/fuzz-$(1) -max_total_time=$(FUZZ_SECONDS) -timeout=25 -rss_limit_mb=4096 \
  -artifact_prefix=build-fuzz/crashes/$(1)- build-fuzz/corpus/$(1) tests/fuzz/$(1) $(FUZZ_SEEDS_$(1)) &&
fuzz:
	./scripts/setup-deps.sh --fuzz
	@test -f build-fuzz/CMakeCache.txt || cmake --preset fuzz
	cmake --build build-fuzz -j $(JOBS) $(addprefix --target fuzz-,$(FUZZ_TARGETS))
	@mkdir -p build-fuzz/crashes
	@$(foreach t,$(FUZZ_TARGETS),$(call run-fuzzer,$(t))) true

bench: build
	./scripts/setup-deps.sh --bench
	./bench/compare.sh

clean:
	rm -rf build build-asan build-tsan build-fuzz
