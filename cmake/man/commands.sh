#!/bin/sh
# Writes, to standard output, the COMMANDS section of a help2man include file for PROGRAM: the
# commands listed under "Commands:" in `PROGRAM --help`, each with what `PROGRAM CMD --help`
# prints (usage, summary, positionals, options and the closing notes), turned into roff.
# usage: sh commands.sh PROGRAM
set -eu
program=$1
commands=$("$program" --help | awk '
  /^[^ ].*:$/ { in_commands = ($0 == "Commands:"); next }
  in_commands && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || { echo "commands.sh: $program --help lists no commands" >&2; exit 1; }
echo "[COMMANDS]"
printf '%s\n' 'Every command takes \fB\-\-help\fR, which prints what follows.'
for c in $commands; do
  "$program" "$c" --help | awk -v command="$c" -f "$(dirname "$0")/help2roff.awk"
done
