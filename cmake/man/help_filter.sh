#!/bin/sh
# Runs PROGRAM with the other arguments; a usage block at the top ("usage:" alone with the forms
# indented under it, or "usage: FORM" with further forms indented under it) is given in the
# "Usage: ... / or: ..." form that help2man reads as the synopsis. The rest passes unchanged.
# usage: sh help_filter.sh PROGRAM ARG...
set -eu
program=$1
shift
"$program" "$@" | awk '
  NR == 1 && $0 == "usage:" { in_usage = 1; next }
  NR == 1 && /^usage: / { sub(/^usage: +/, ""); print "Usage: " $0; in_usage = 1; forms = 1; next }
  in_usage && /^  / { sub(/^ +/, ""); print (forms++ ? "  or:  " : "Usage: ") $0; next }
  { in_usage = 0; print }'
