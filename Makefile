# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Two entry points: `make demo` builds and runs the player on the bundled demo tutorial,
# `make test` builds and runs every test. Both install missing Debian packages first.
# `make install` builds the program alone (no tests: only the packages building it needs) in
# INSTALL_BUILD_DIR and installs it stripped under PREFIX (/usr/local), staged under DESTDIR
# when set; `make uninstall` removes what it installed. `make deb` builds the Debian package
# into DEB_DIR and checks it with lintian.
# Fault hunting: `make check-sanitized` (every test under AddressSanitizer and
# UndefinedBehaviorSanitizer), `make fuzz` (the libFuzzer targets, FUZZ_SECONDS each) and
# `make soak` (an hour of playback, on demand).
# Static checks: `make shellcheck` (the shell scripts) and `make tidy` (clang-tidy with the
# checks of .clang-tidy on the program's sources, after a build). `make test-quick` runs the
# tests labelled quick (well under a minute).
BUILD_DIR ?= build
PREFIX ?= /usr/local
DESTDIR ?=
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
SANITIZED_DIR ?= build-sanitized
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 3600
INSTALL_BUILD_DIR ?= build-release
INSTALL_BUILD_TYPE ?= Release
DEB_DIR ?= build-deb

.PHONY: all deps deps-build deps-deb configure build demo test test-quick bench install \
	install-built uninstall deb check-sanitized fuzz soak shellcheck tidy clean

all: build

deps:
	bash scripts/install-deps.sh test

deps-build:
	bash scripts/install-deps.sh build

deps-deb:
	bash scripts/install-deps.sh deb

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	bash scripts/run-demo.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-quick: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L quick

shellcheck: deps
	bash scripts/run-shellcheck.sh

tidy: build
	bash scripts/run-clang-tidy.sh $(BUILD_DIR) $(JOBS)

bench: build
	bash bench/run-benchmarks.sh $(BUILD_DIR)

install: deps-build
	cmake -S . -B $(INSTALL_BUILD_DIR) -DCMAKE_BUILD_TYPE=$(INSTALL_BUILD_TYPE) -DBUILD_TESTING=OFF
	cmake --build $(INSTALL_BUILD_DIR) -j $(JOBS)
	$(MAKE) install-built

# Installs what INSTALL_BUILD_DIR holds, without building; its install_manifest.txt lists
# what `make uninstall` removes.
install-built:
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD_DIR) --prefix "$(PREFIX)" --strip

uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(INSTALL_BUILD_DIR)/install_manifest.txt \
		-P scripts/uninstall.cmake

deb: deps-deb
	bash scripts/build-deb.sh $(DEB_DIR)
check-sanitized: deps
	bash scripts/check-sanitized.sh $(SANITIZED_DIR) $(JOBS)

fuzz: deps
	JOBS=$(JOBS) bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

soak: build
	cd $(BUILD_DIR) && QUILLON_SOAK_SECONDS=$(SOAK_SECONDS) \
		ctest -R '^program_soak$$' --verbose --timeout $$(($(SOAK_SECONDS) + 600))

clean:
	rm -rf $(BUILD_DIR) $(SANITIZED_DIR) $(FUZZ_DIR) $(INSTALL_BUILD_DIR) $(DEB_DIR)
