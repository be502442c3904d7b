# make run   - install what is missing, build, start the program
# make test  - install what is missing, build, run every test (normal and sanitizer builds)
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=

.PHONY: all setup build run test test-normal test-asan fuzz bench format clean
.PHONY: install uninstall deb

all: build

setup:
	bash scripts/setup-deps.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/velinto-server $(ARGS)

test: test-normal test-asan

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELINTO_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (clang). FUZZ_SECONDS per target; new crashes land in tests/fuzz/regressions.
FUZZ_SECONDS ?= 60
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELINTO_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_decoder fuzz_registry
	bash tools/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	bash tools/bench.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# make install [PREFIX=/usr/local] - build, then install the program, chat client, French module,
# icons, desktop entry, systemd units, man pages and docs under PREFIX (stripped; DESTDIR is
# honoured for packaging). make uninstall removes what the last install put in place.
PREFIX ?= /usr/local
# The list of installed files is kept apart from install_manifest.txt, which every install of
# the build folder (the tests' too) writes again.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip
	cp $(BUILD)/install_manifest.txt $(BUILD)/installed-files.txt

uninstall:
	cmake -DVELINTO_MANIFEST=$(BUILD)/installed-files.txt -P dist/Uninstall.cmake

# make deb - the Debian package velinto-server_<version>_<arch>.deb in $(BUILD)/package
deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
