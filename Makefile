# Entry points. `make demo` runs the main job, `make check` builds and runs
# every test (the libFuzzer runs included); both install what is missing and
# configure first. `make test` is the quick tier: build, then every test but
# the fuzz-labelled ones (the clang fuzzer build and its timed runs).
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build demo check test bench asan asan-clang tsan package clean

all: build

setup:
	./scripts/setup-debian.sh

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The main job: replay the example landscape into out/demo.png, and paint a
# photo with the Lua stroke painter into out/painting.png.
demo: build
	mkdir -p out
	./$(BUILD)/tessary replay examples/landscape.srp -o out/demo.png --time
	./$(BUILD)/tessary paint examples/photos/coffee.png out/painting.png --script examples/lua/painter.lua --time

check: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# Quick re-run of the tests without the set-up steps and without the fuzzers.
test:
	cmake --build $(BUILD) -j$(JOBS) && cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -LE fuzz

bench: build
	./$(BUILD)/bench/tessary_bench
	./$(BUILD)/tessary replay examples/landscape.srp -o $(BUILD)/bench-demo.png --time --quiet

# The Debian package of the release build (build/tessary_<version>_<arch>.deb).
package: build
	cd $(BUILD) && cpack -G DEB

asan: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTSY_SANITIZE=ON -DTSY_BUILD_BENCH=OFF
	cmake --build build-asan -j$(JOBS) && cd build-asan && ctest --output-on-failure -j$(JOBS)

# The same with clang, whose UndefinedBehaviorSanitizer also checks
# float-to-integer conversions.
asan-clang: setup
	CC=clang CXX=clang++ cmake -S . -B build-asan-clang -DCMAKE_BUILD_TYPE=Debug -DTSY_SANITIZE=ON -DTSY_BUILD_BENCH=OFF
	cmake --build build-asan-clang -j$(JOBS) && cd build-asan-clang && \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-libomp.supp ctest --output-on-failure -j$(JOBS)

tsan: setup
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSY_TSAN=ON -DTSY_BUILD_BENCH=OFF
	cmake --build build-tsan -j$(JOBS) && cd build-tsan && ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-asan-clang build-tsan out
