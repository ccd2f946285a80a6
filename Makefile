# make run   — install what is missing, build, start the program
# make test  — install what is missing, build, run every test
# make build — build only (the program is build/velkor-desktop)
# make check-includes — the native includes keep to the layers (scripts/check-includes)
# make check-format — the native sources keep to .clang-format (scripts/check-format)
# make check-windows — compile the shared sources for Windows (syntax only, MinGW-w64)
# make test-windows — cross-build the native libraries for Windows and run their tests under Wine
# make install — install for the current user (PREFIX=/usr/local for a system install)
# make package — build the Debian package (build/packages/*.deb)
# make package-windows — build the per-user Windows installer (build/windows/packages/*-setup.exe)

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Where the system's Node.js is too old for the page's tools, scripts/ensure-node puts a newer one here.
export PATH := $(abspath $(BUILD_DIR))/node/bin:$(PATH)

.PHONY: all bootstrap configure build run test test-native test-ui test-e2e check-includes check-format check-windows test-windows install package package-windows clean

all: build

bootstrap:
	@bash scripts/bootstrap $(BUILD_DIR)

# The page's npm packages, which the build needs (it type-checks and bundles the page): installed here when
# they are missing or older than the lock file, as scripts/bootstrap does.
page-packages:
	@bash scripts/ensure-node $(BUILD_DIR)
	@sum=$$(sha256sum ui/package-lock.json | cut -d' ' -f1); \
	if [ ! -x ui/node_modules/.bin/tsc ] || [ "$$(cat ui/node_modules/.lock-stamp 2>/dev/null)" != "$$sum" ]; then \
	  if ! command -v npm >/dev/null 2>&1; then \
	    echo "make build: the page's npm packages are missing and npm is not installed: run make bootstrap" >&2; \
	    exit 1; \
	  fi; \
	  echo "make build: installing the page's npm packages (npm ci in ui)"; \
	  (cd ui && npm ci --no-audit --no-fund --loglevel=error) && echo "$$sum" > ui/node_modules/.lock-stamp; \
	fi

configure:
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: page-packages configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: bootstrap build
	@$(BUILD_DIR)/velkor-desktop

test: bootstrap build
	@JOBS=$(JOBS) bash scripts/run-tests $(BUILD_DIR)

test-native: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-ui:
	@cd ui && npm test --silent

test-e2e: build
	@bash tests/e2e/run $(BUILD_DIR)

# Every native include keeps to the layers: no area includes one above it.
check-includes:
	@scripts/check-includes

# Every native source keeps to .clang-format (clang-format --dry-run -Werror).
check-format:
	@scripts/check-format

# The shared sources compiled for Windows with the MinGW-w64 cross compiler (syntax only).
check-windows:
	@JOBS=$(JOBS) bash scripts/check-windows-syntax $(BUILD_DIR)

# The native libraries and their window-free tests cross-built with MinGW-w64 and run under Wine.
test-windows: bootstrap
	@JOBS=$(JOBS) bash scripts/windows-tests $(BUILD_DIR)

install: build
	@PREFIX="$(PREFIX)" bash scripts/install $(BUILD_DIR)

package: build
	@bash scripts/package $(BUILD_DIR)

# The per-user Windows installer (build/windows/packages/Velkor Desktop v<version>-x64-setup.exe).
package-windows: bootstrap
	@JOBS=$(JOBS) bash scripts/package-windows $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR)
