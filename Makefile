# Set-up, build, tests and demo. `make test` and `make demo` are all a fresh
# Debian machine needs; `make build`, `make install` and `make package` need
# only the packages of scripts/packages-build.txt, the others add those of
# scripts/packages-test.txt.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
FUZZ_BUILD_DIR ?= build-fuzz
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_TEST_BUILD_DIR ?= build-test-windows
WINDOWS_TOOLCHAIN = cmake/mingw-w64-x86_64.cmake
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# The make that CMake runs says nothing of the directories it enters.
MAKEFLAGS += --no-print-directory

.PHONY: all deps build-deps build test fuzz demo install package clean windows-deps windows test-windows package-windows

all: build

# The packages that building the programs needs.
build-deps:
	@sh scripts/install-deps.sh build

# Those and the packages of the tests, the fuzzing and the demo.
deps:
	@sh scripts/install-deps.sh build test

# The default build: optimised programs in build/bin/, without the tests.
build: build-deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DBUILD_DEMO=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Every test, against programs built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-test/; a warning in the product code
# fails the build.
test: deps
	cmake -S . -B $(TEST_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWARNINGS_AS_ERRORS=ON $(CMAKE_FLAGS)
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS)
	cd $(TEST_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Every fuzz harness (or those in FUZZ_HARNESSES) run with libFuzzer for
# FUZZ_TIME seconds each, FUZZ_JOBS at a time, in a clang build in build-fuzz/.
FUZZ_TIME ?= 60
FUZZ_JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ $$n -gt 6 ] && n=6; echo $$n)
FUZZ_HARNESSES ?=
fuzz: deps
	sh fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_TIME) $(FUZZ_JOBS) $(FUZZ_HARNESSES)

demo: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DBUILD_DEMO=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target all-tools demo-samples
	sh scripts/demo.sh $(BUILD_DIR)

# Installs the programs, stripped, and the manual pages under PREFIX (DESTDIR
# is honoured).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# A Debian package of the default build, in build/.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# Windows console programs, cross-built with mingw-w64 and linked statically:
# build-windows/bin/<name>.exe.
windows-deps:
	@sh scripts/install-deps.sh build windows

windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target all-tools

# The zip of the Windows programs, the README, the manual pages as text and
# the copyright file: build-windows/adventure-data-tools-<version>-win64.zip.
package-windows: windows
	sh scripts/package-windows.sh $(WINDOWS_BUILD_DIR)

# The Windows build of the tests (in build-test-windows/), run under wine,
# and every tool's demo run as the Linux build and as the Windows build,
# their files compared.
# The test programs run under wine (WINE: its loader of 64-bit programs).
WINE ?= $(shell [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64 || command -v wine64 || command -v wine)
test-windows: windows-deps
	@sh scripts/install-deps.sh test
	cmake -S . -B $(WINDOWS_TEST_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=$(WINE) $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_TEST_BUILD_DIR) -j $(JOBS)
	cmake -S . -B $(TEST_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS) --target all-tools demo-samples standin-encoder
	sh scripts/test-windows.sh $(WINDOWS_TEST_BUILD_DIR) $(TEST_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(WINDOWS_BUILD_DIR) $(WINDOWS_TEST_BUILD_DIR)
