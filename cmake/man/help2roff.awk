# One command's help, as CLI11 prints it, in roff: its usage line, its summary, its positionals
# and options as tagged paragraphs (the help option left out), its notes as paragraphs.
function roff(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  if (s ~ /^[.']/) s = "\\&" s
  return s
}
# The option column in bold, its arguments in italics.
function tag(s,    n, words, i, out) {
  sub(/ REQUIRED$/, "", s)
  n = split(s, words, " ")
  out = "\\fB" roff(words[1]) "\\fR"
  for (i = 2; i <= n; ++i) out = out " \\fI" roff(words[i]) "\\fR"
  return out
}
function flush_item() {
  if (excludes != "") text = text (text ~ /\.$/ ? " " : ". ") excludes
  excludes = ""
  if (item != "" && item !~ /^\\fB\\-h,\\-\\-help/) printf ".TP\n%s\n%s\n", item, text
  item = ""; text = ""
}
NR == 1 {
  sub(/^usage: */, "")
  printf ".SS %s\n.PP\n\\fB%s\\fR", command, roff("zsprite " command)
  sub("^zsprite " command, "")
  print roff($0)
  state = "summary"
  next
}
/^$/ { flush_item(); if (state == "notes") print ".PP"; next }
/^(Positionals|Options|Subcommands):$/ { flush_item(); state = "items"; next }
state == "summary" { print ".PP"; print roff($0); next }
state == "items" && /^  [^ ]/ {
  flush_item()
  line = substr($0, 3)
  if (match(line, /  +/)) {
    text = roff(substr(line, RSTART + RLENGTH))
    line = substr(line, 1, RSTART - 1)
  }
  # "-p,--palette FILE Excludes: --make-palette": the exclusion goes to the end of the text.
  excludes = ""
  if (match(line, / Excludes: /)) {
    excludes = roff("Not with " substr(line, RSTART + RLENGTH) ".")
    line = substr(line, 1, RSTART - 1)
  }
  item = tag(line)
  next
}
state == "items" && /^   / { sub(/^ +/, ""); text = (text == "" ? "" : text " ") roff($0); next }
{ flush_item(); if (state != "notes") { print ".PP"; state = "notes" } print roff($0) }
END { flush_item() }
