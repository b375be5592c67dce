#!/usr/bin/env bash
# Builds the fixture generator with Mono (packages mono-mcs, mono-runtime) and rewrites the fixtures.
#   tools/nrbf-fixtures/build.sh            -> writes tests/fixtures/save/*.save
#   tools/nrbf-fixtures/build.sh read FILE  -> prints what the binary formatter reads from FILE
#   tools/nrbf-fixtures/build.sh encrypt TEXT PASSWORD
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
mcs -nologo -target:library -out:"$out/Assembly-CSharp.dll" "$here/SaveTypes.cs"
mcs -nologo -r:"$out/Assembly-CSharp.dll" -out:"$out/fixture-gen.exe" "$here/FixtureGen.cs"
# A fixed zone, so that the local time in the files is the same wherever they are made.
export TZ=UTC
if [ "${1:-}" = "read" ] || [ "${1:-}" = "encrypt" ]; then
    mono "$out/fixture-gen.exe" "$@"
else
    mkdir -p "$root/tests/fixtures/save"
    mono "$out/fixture-gen.exe" write "$root/tests/fixtures/save"
fi
