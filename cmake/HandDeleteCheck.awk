# The hand deletes of C++ sources against the table of those the design keeps
# (cmake/HandDeleteCheck.cmake runs it):
#   awk -v table=<table> -f HandDeleteCheck.awk <file>...   (paths from the source folder)
# Comments, string and character literals (raw strings too) are no code: a `delete` in them is not
# one. A deleted function (`= delete`) and an `operator delete` are not deletes of an object.
# Prints one fault a line ("file:line: what"); prints nothing when every delete is in the table
# and every row of the table is met.

# One blank between words, none at the ends.
function squeeze(text) {
  gsub(/[ \t\n]+/, " ", text)
  sub(/^ /, "", text)
  sub(/ $/, "", text)
  return text
}

# The line's code: what comments and literals hold is blanked out, across lines where a block
# comment or a raw string goes on.
function code_of(line,   out, i, c, two, end) {
  out = ""
  i = 1
  while (i <= length(line)) {
    if (raw != "") {
      end = index(substr(line, i), raw)
      if (end == 0) return out
      i += end - 1 + length(raw)
      raw = ""
      out = out "\"\""
      continue
    }
    if (in_comment) {
      end = index(substr(line, i), "*/")
      if (end == 0) return out
      i += end + 1
      in_comment = 0
      out = out " "
      continue
    }
    c = substr(line, i, 1)
    two = substr(line, i, 2)
    if (two == "//") return out
    if (two == "/*") { in_comment = 1; i += 2; continue }
    if (c == "R" && substr(line, i + 1, 1) == "\"" && substr(out, length(out), 1) !~ /[A-Za-z0-9_]/) {
      end = index(substr(line, i + 2), "(")
      if (end > 0) {
        raw = ")" substr(line, i + 2, end - 1) "\""
        i += 2 + end
        continue
      }
    }
    if (c == "\"" || c == "'") {
      # Past the literal, a backslash taking the character after it.
      for (end = i + 1; end <= length(line) && substr(line, end, 1) != c; end++)
        if (substr(line, end, 1) == "\\") end++
      out = out c c
      i = end + 1
      continue
    }
    out = out c
    i++
  }
  return out
}

BEGIN {
  while ((getline row < table) > 0) {
    if (row ~ /^[ \t]*(#|$)/) continue
    split(row, parts, /[ \t]+/)
    statement = squeeze(substr(row, length(parts[1]) + 1))
    listed[parts[1] SUBSEP statement]++
    order[++rows] = parts[1] SUBSEP statement
  }
  close(table)
}

# Each delete of one file's code (its lines joined, so a statement or a `= delete` may be continued).
function scan(file, code,   rest, at, start, prefix, statement, end, key) {
  rest = code
  at = 0
  while (match(rest, /(^|[^A-Za-z0-9_])delete([^A-Za-z0-9_]|$)/)) {
    start = RSTART + (substr(rest, RSTART, 6) == "delete" ? 0 : 1)
    at += start + 5
    rest = substr(rest, start + 6)
    prefix = squeeze(substr(code, 1, at - 6))
    if (prefix ~ /=$/ || prefix ~ /(^|[^A-Za-z0-9_])operator$/) continue
    statement = "delete" rest
    end = index(statement, ";")
    statement = squeeze(end ? substr(statement, 1, end) : statement)
    key = file SUBSEP statement
    if (listed[key] > 0) {
      listed[key]--
      continue
    }
    printf "%s:%d: `%s` deletes by hand an owner no design names: hold it in a std::unique_ptr\n", file, line_of(code, at - 5), statement
  }
}

function line_of(code, position,   before) {
  before = substr(code, 1, position)
  return gsub(/\n/, "", before) + 1
}

FNR == 1 {
  if (NR > 1) scan(file, code)
  file = FILENAME
  code = ""
  in_comment = 0
  raw = ""
}

{ code = code code_of($0) "\n" }

END {
  if (NR > 0) scan(file, code)
  for (i = 1; i <= rows; i++) {
    key = order[i]
    if (listed[key] > 0) {
      split(key, parts, SUBSEP)
      printf "%s: the table's `%s` is no longer there: take its row out\n", parts[1], parts[2]
      listed[key]--
    }
  }
}
