# SPDX-License-Identifier: MIT
# Shared by scripts/run and scripts/test: set-up, then an incremental build in build/<name>.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

# build_tree NAME [cmake options...]
build_tree() {
    local dir="$root/build/$1"
    shift
    "$root/scripts/setup"
    if [[ ! -f "$dir/CMakeCache.txt" ]]; then
        cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
    fi
    cmake --build "$dir" -j "$jobs"
}
