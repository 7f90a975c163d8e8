# The set-up the benchmark scripts share, sourced as
#   . "$(dirname "$0")/common.sh" "USAGE" "$@"
# build: the build folder given first (USAGE when none is); top: the source
# tree; work: a scratch folder, removed at the end; now: the time in seconds.
set -euo pipefail
build=$(cd "${2:?usage: $1}" && pwd)
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1
PATH=$PATH:/sbin:/usr/sbin
now() { date +%s.%N; }
