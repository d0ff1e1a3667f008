# The two commands a newcomer needs: `make run` and `make test`.
# Everything else here is what those two are made of.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
GENERATOR  := -G Ninja

.PHONY: run test deps build build-asan test-main test-asan format tidy clean

run: deps build
	$(BUILD)/prog/zeno

test: deps test-main test-asan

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

format:
	find src tests fuzz bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

tidy: build
	find src -name '*.cpp' | xargs clang-tidy -p $(BUILD) --quiet

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
