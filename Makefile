# Two entry points: `make demo` builds and runs the player on the bundled demo tutorial,
# `make test` builds and runs every test. Both install missing Debian packages first.
# `make install` builds and installs under PREFIX (/usr/local), staged under DESTDIR when set.
BUILD_DIR ?= build
PREFIX ?= /usr/local
DESTDIR ?=
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build demo test bench install install-built clean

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

clean:
	rm -rf $(BUILD_DIR)
