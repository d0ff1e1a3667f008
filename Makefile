# The two commands a newcomer needs: `make run` and `make test`.
# Everything else here is what those two are made of.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
GENERATOR  := -G Ninja

.PHONY: run start test deps build build-asan test-main test-asan format format-check tidy clean

run: deps build
	@$(MAKE) --no-print-directory start

# The program of the build; its zeno.ini keeps the data under ~/zeno2006 (README). ARGS are
# passed on (e.g. ARGS=-e2).
start:
	$(BUILD)/prog/zeno $(ARGS)

test: deps format-check test-main test-asan

deps:
	@scripts/install-deps

build:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENO_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# Engine code and the fuzz corpora under AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan:
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DZENO_WERROR=ON \
	      -DZENO_SANITIZE=ON -DZENO_ENGINE_ONLY=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-main: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L 'engine|fuzz'

FORMATTED = find src tests fuzz bench \( -name '*.cpp' -o -name '*.h' \) -print0

format:
	$(FORMATTED) | xargs -0 clang-format -i

# The tree stays as 'make format' leaves it: an unformatted file fails 'make test'.
format-check:
	$(FORMATTED) | xargs -0 clang-format --dry-run -Werror

tidy: build
	find src -name '*.cpp' | xargs clang-tidy -p $(BUILD) --quiet

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
