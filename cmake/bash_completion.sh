#!/bin/sh
# Writes, to standard output, bash completion for PROGRAM made from its own help: the commands
# under "Commands:" in `PROGRAM --help`, and for each command the options and positionals of
# `PROGRAM CMD --help`. What a value completes to follows from its placeholder: A|B|C the
# choices, LEVEL the kernel levels the option's text lists after "level: ", DIR directories,
# NAME.ext files ending in .ext, any other FILE or IMAGE files, and anything else (numbers,
# colours) nothing.
# usage: sh bash_completion.sh PROGRAM
set -eu
program=$1
name=$(basename "$program")
fn=_$(echo "$name" | tr -c 'a-zA-Z0-9_\n' _)
commands=$("$program" --help | awk '
  /^[^ ].*:$/ { in_commands = ($0 == "Commands:"); next }
  in_commands && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || { echo "bash_completion.sh: $program --help lists no commands" >&2; exit 1; }

cat <<HEAD
# bash completion for $name, generated from \`$name --help\` and each command's --help.
$fn() {
  local cur prev words cword split
  _init_completion -s || return
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case \${words[i]} in
      -*) ;;
      *) command=\${words[i]}; break ;;
    esac
  done
  if [[ -z \$command ]]; then
    COMPREPLY=(\$(compgen -W "$(echo $commands) --help --version" -- "\$cur"))
    return
  fi
  case \$command in
HEAD
for c in $commands; do
  "$program" "$c" --help | awk -v command="$c" '
    # The shell code that completes a value of this placeholder.
    function choices(words) { return "COMPREPLY=($(compgen -W \"" words "\" -- \"$cur\"))" }
    function completer(p, text,    levels) {
      if (p ~ /\|/ && p !~ /\./) { gsub(/\|/, " ", p); return choices(p) }
      if (p == "LEVEL" && match(text, /level: [a-z0-9]+(, [a-z0-9]+)*/)) {
        levels = substr(text, RSTART + 7, RLENGTH - 7)
        gsub(/,/, "", levels)
        return choices(levels)
      }
      if (p == "DIR") return "_filedir -d"
      if (p ~ /^(OUT|FILE)/ || p == "IMAGE") return "_filedir"
      if (match(p, /\.[a-z0-9]+$/)) return "_filedir " substr(p, RSTART + 1)
      return ""
    }
    /^[^ ].*:$/ { section = $0; next }
    section == "Positionals:" && /^  [^ ]/ { if (positional == "") positional = completer($1); next }
    section == "Options:" && /^  -/ {
      # The option column ends at the first run of two spaces: names, then the placeholder.
      column = substr($0, 3)
      text = ""
      if (match(column, /  +/)) { text = substr(column, RSTART + RLENGTH); column = substr(column, 1, RSTART - 1) }
      split(column, words, " ")
      n = split(words[1], names, ",")
      spelled = ""
      for (i = 1; i <= n; ++i) { options = options " " names[i]; spelled = spelled (i > 1 ? "|" : "") names[i] }
      if (words[2] != "" && words[2] != "REQUIRED" && words[2] != "Excludes:") {
        code = completer(words[2], text)
        values = values "        " spelled ") " (code == "" ? "" : code "; ") "return ;;\n"
      }
    }
    END {
      printf "    %s)\n", command
      if (values != "") printf "      case $prev in\n%s      esac\n", values
      printf "      if [[ $cur == -* ]]; then\n"
      printf "        COMPREPLY=($(compgen -W \"%s\" -- \"$cur\"))\n", substr(options, 2)
      if (positional != "") printf "      else\n        %s\n", positional
      printf "      fi\n      ;;\n"
    }'
done
cat <<TAIL
  esac
} &&
  complete -F $fn $name
TAIL
