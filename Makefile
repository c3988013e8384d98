# Two entry points: `make demo` builds and runs the player on the bundled demo tutorial,
# `make test` builds and runs every test. Both install missing Debian packages first.
# `make install` builds and installs under PREFIX (/usr/local), staged under DESTDIR when set.
# Fault hunting: `make check-sanitized` (every test under AddressSanitizer and
# UndefinedBehaviorSanitizer), `make fuzz` (the libFuzzer targets, FUZZ_SECONDS each) and
# `make soak` (an hour of playback, on demand).
BUILD_DIR ?= build
PREFIX ?= /usr/local
DESTDIR ?=
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
SANITIZED_DIR ?= build-sanitized
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 3600

.PHONY: all deps configure build demo test bench install install-built check-sanitized fuzz soak clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	bash scripts/run-demo.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	bash bench/run-benchmarks.sh $(BUILD_DIR)

install: build
	$(MAKE) install-built

# Installs what the build directory holds, without building.
install-built:
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"
check-sanitized: deps
	bash scripts/check-sanitized.sh $(SANITIZED_DIR) $(JOBS)

fuzz: deps
	JOBS=$(JOBS) bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

soak: build
	cd $(BUILD_DIR) && QUILLON_SOAK_SECONDS=$(SOAK_SECONDS) \
		ctest -R '^program_soak$$' --verbose --timeout $$(($(SOAK_SECONDS) + 600))

clean:
	rm -rf $(BUILD_DIR) $(SANITIZED_DIR) $(FUZZ_DIR)
