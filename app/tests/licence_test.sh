#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file, script and build file of the tree names its licence at its top: an
# SPDX-License-Identifier line among its first three lines (after a #! line, an XML declaration
# or a manual page's title line). Lists the files that lack one.
# usage: licence_test.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git work tree: nothing to list the files by"
    exit 77
fi

# The kinds of file that carry the line; data (corpora, images, forms, texts) need not.
kinds=('*.cpp' '*.h' '*.py' '*.sh' '*CMakeLists.txt' '*.cmake' 'scripts/*' '.ci/run'
    'debian-packages.txt' '*.desktop' '*.scd' '*.xml.in' '*.svg')
checked=0
lacking=0
while IFS= read -r -d '' file; do
    [[ -f "$file" ]] || continue # deleted, not yet committed
    checked=$((checked + 1))
    if ! head -n 3 -- "$file" | grep -q 'SPDX-License-Identifier: [A-Za-z0-9]'; then
        echo "no SPDX-License-Identifier line at the top: $file"
        lacking=$((lacking + 1))
    fi
done < <(git ls-files -z --cached --others --exclude-standard -- "${kinds[@]}" | sort -zu)

echo "$checked files checked, $lacking lacking"
((checked > 0 && lacking == 0))
