#!/bin/sh
# Runs PROGRAM with the other arguments; a usage block that opens with "usage:" on a line of its
# own, the forms indented under it, is given in the "Usage: ... / or: ..." form help2man reads
# as the synopsis. Everything else passes unchanged.
# usage: sh help_filter.sh PROGRAM ARG...
set -eu
program=$1
shift
"$program" "$@" | awk '
  NR == 1 && $0 == "usage:" { in_usage = 1; next }
  in_usage && /^  / { sub(/^ +/, ""); print (forms++ ? "  or:  " : "Usage: ") $0; next }
  { in_usage = 0; print }'
