#!/usr/bin/env bash
# Sets up, builds and runs `swath demo`: every built kernel on a multi-threaded job, checked
# against the scalar-only library. Extra arguments go to `swath demo`.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/setup.sh"
exec "$build/swath" demo "$@"
