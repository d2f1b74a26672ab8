# The rules of the layer check (cmake/LayerCheck.cmake runs it; cmake/Layers.txt says the rule),
# over what clang's indexer (c-index-test -index-compile-db) saw while parsing the build's sources,
# in two steps: each indexer's output is reduced, as it is written, to what the rules read, each
# include, definition and naming once (`-v reduce=1`, on the indexer's standard input); the rules
# then read the reductions of every indexer together:
#   c-index-test ... | awk -v reduce=1 -v source=<source folder> -v table=<folder table> -f LayerCheck.awk
#   awk -v source=... -v table=... -v files=<file list> -v parses=<commands> -f LayerCheck.awk <reduction>...
# table: one listed folder a line, "folder<TAB>layer number<TAB>1 if a support layer<TAB>layer name";
# files: every C or C++ file of the tree, one a line, from the source folder.
# Prints one fault a line ("file:line: what"); prints nothing when the tree keeps the table.
#
# Every #include the preprocessor ran (whatever its spelling: through a macro, after a comment, as
# a digraph, over a continued line, from any file type) is an edge from the including file to the
# file it read. Every declaration and every naming of a class, enumeration, function, template,
# variable or member is of an entity known by its fully qualified name (clang's USR, which holds its
# namespaces, classes and a function's parameter types), declared or named where it is spelled,
# including through a macro, a forward or elaborated declaration, an attribute, a default template
# argument or a prototype written by hand. An entity belongs to the folders of the files that define
# it (a class's body, a function's body, a variable's definition); a declaration or naming of it
# crosses when its file may use none of them. A namesake in another namespace is another entity.
# A file no parsed source reads (a header nothing includes yet, a program this build leaves out)
# is in no program of this build: its includes are still held to the table by their text.

# A path as a file of the tree, from the source folder ("." and ".." resolved); empty for a file
# outside the folders the table reaches (the system's headers, the build folder's files).
function relative(path,   p, top) {
  if (index(path, prefix) != 1)
    return ""
  p = substr(path, length(prefix) + 1)
  while (sub(/\/\.\//, "/", p)) {}
  while (sub(/(^|\/)[^\/.][^\/]*\/\.\.\//, "/", p)) {}
  sub(/^\//, "", p)
  top = p
  sub(/\/.*/, "", top)
  return (top in roots) ? p : ""
}

# The listed folder holding a file (the longest listed one), empty for none; each folder is looked
# up once.
function owner(file,   dir, probe) {
  dir = file
  if (!sub(/\/[^\/]*$/, "", dir))
    dir = ""
  if (dir in ownerCache)
    return ownerCache[dir]
  probe = dir
  while (probe != "" && !(probe in layerOf))
    if (!sub(/\/[^\/]*$/, "", probe))
      probe = ""
  ownerCache[dir] = probe
  return probe
}

# Empty if `file` of folder `from` may use folder `to`, else how it crosses.
function crossing(file, from, to,   fromLayer, toLayer) {
  fromLayer = layerOf[from] + 0
  toLayer = layerOf[to] + 0
  if (from == to || toLayer < fromLayer)
    return ""
  if (file ~ /\/tests\// && supportOf[toLayer] && toLayer != fromLayer)
    return ""
  return toLayer == fromLayer ? "a folder of its own layer" : "a higher layer"
}

function describe(folder) {
  return folder " (layer " layerOf[folder] ", " layerName[layerOf[folder]] ")"
}

function fault(text) {
  faults[text] = 1
}

# The value of field `key` ("USR", "loc", ...) of an index line: its first occurrence, the entity's
# own (a reference's line goes on to describe its parent).
function field(line, key,   start, rest) {
  start = index(line, " | " key ": ")
  if (!start)
    return ""
  rest = substr(line, start + length(key) + 5)
  start = index(rest, " | ")
  return start ? substr(rest, 1, start - 1) : rest
}

# A location "path:line:col" (or "line:col" in the main file) as "file<TAB>line", the file from
# the source folder; empty outside the tree.
function place(location,   path, line) {
  if (!match(location, /[0-9]+:[0-9]+$/))
    return ""
  path = substr(location, 1, RSTART - 1)
  sub(/:$/, "", path)
  line = substr(location, RSTART)
  sub(/:.*/, "", line)
  if (path == "")
    path = mainFile
  path = relative(path)
  return path == "" ? "" : path "\t" line
}

# The entity's name with its namespaces and classes, from its USR.
function qualified(usr, name,   scope, text, piece) {
  scope = usr
  if (match(scope, /@(F|FT|FI|V|M)@/))
    scope = substr(scope, 1, RSTART - 1)
  text = ""
  while (match(scope, /@(N|S|U|E|C|ST>[^@]*|SP>[^@]*)@[A-Za-z_][A-Za-z0-9_]*/)) {
    piece = substr(scope, RSTART, RLENGTH)
    scope = substr(scope, RSTART + RLENGTH)
    sub(/.*@/, "", piece)
    if (scope == "" && piece == name)
      break
    text = text piece "::"
  }
  return text name
}

function include_edge(file, line, target, written,   from, to, how) {
  from = owner(file)
  if (from == "")
    return  # reported with the file
  to = owner(target)
  if (to == "") {
    fault(file ":" line ": includes " written ", which is in no folder of the layer table")
    return
  }
  how = crossing(file, from, to)
  if (how != "")
    fault(file ":" line ": includes " written ": " describe(from) " may not include " describe(to) ", " how)
}

# The includes a file no parsed source reads names by its text: quoted or angled, found beside the
# file or from the root.
function text_includes(file,   path, number, line, written, target, dir, probe) {
  path = prefix file
  number = 0
  dir = file
  sub(/[^\/]*$/, "", dir)
  while ((getline line < path) > 0) {
    number++
    if (!match(line, /^[ \t]*#[ \t]*include[ \t]*["<][^">]+[">]/))
      continue
    written = substr(line, RSTART, RLENGTH)
    sub(/^[^"<]*["<]/, "", written)
    sub(/[">]$/, "", written)
    target = relative(prefix dir written)
    if (target == "" || (getline probe < (prefix target)) < 0)
      target = relative(prefix written)
    else
      close(prefix target)
    if (target != "")
      include_edge(file, number, target, written)
  }
  close(path)
}

# Each listed folder that other listed folders split (`game`, split into game/core, game/app...)
# holds its own files and its tests; a sub-folder the table does not name would fall into it
# unseen, and is refused.
function check_folder(file,   folder, below) {
  folder = owner(file)
  if (folder == "") {
    fault(file ": is in no folder of the layer table")
    return
  }
  if (!(folder in splitFolders))
    return
  below = substr(file, length(folder) + 2)
  if (below !~ /\// || below ~ /^tests\//)
    return
  sub(/\/.*/, "", below)
  fault(folder "/" below "/: holds sources, but the layer table names it on no line (the other folders of " \
        folder " are listed, each in its layer)")
}

function add_home(usr, folder) {
  if (folder != "" && index(" " homes[usr] " ", " " folder " ") == 0)
    homes[usr] = homes[usr] " " folder
}

BEGIN {
  prefix = source "/"
  while ((getline line < table) > 0) {
    count = split(line, part, "\t")
    if (count < 4)
      continue
    layerOf[part[1]] = part[2]
    supportOf[part[2]] = part[3] + 0
    layerName[part[2]] = part[4]
    top = part[1]
    sub(/\/.*/, "", top)
    roots[top] = 1
    parent = part[1]
    while (sub(/\/[^\/]*$/, "", parent))
      above[parent] = 1
  }
  close(table)
  for (folder in above)
    if (folder in layerOf)
      splitFolders[folder] = 1
}

reduce && /^\[enteredMainFile\]: / {
  mainFile = substr($0, 20)
  parsed++
  where = relative(mainFile)
  if (where != "")
    read[where] = 1
  next
}

reduce && /^\[ppIncludedFile\]: / {
  target = substr($0, 19)
  sub(/ \| name: .*/, "", target)
  target = relative(target)
  if (target == "")
    next
  read[target] = 1
  where = place(field($0, "hash loc"))
  if (where == "")
    next
  written = field($0, "name")
  gsub(/^"|"$/, "", written)
  edges[where "\t" target] = written
  next
}

reduce && /^\[index(Declaration|EntityReference)\]: / {
  if (field($0, "isImplicit") == "1")
    next
  kind = substr($0, index($0, "kind: ") + 6)
  sub(/ \|.*/, "", kind)
  if (kind ~ /^namespace/)
    next  # a namespace is opened in every folder
  where = place(field($0, "loc"))
  if (where == "")
    next
  usr = field($0, "USR")
  if (field($0, "isDef") == "1") {
    add_home(usr, owner(substr(where, 1, index(where, "\t") - 1)))
  } else {
    uses[where "\t" usr] = field($0, "name")
  }
  next
}

reduce && /^\[diagnostic\]: .*(error|fatal error): / {
  text = substr($0, 15)
  if (index(text, prefix) == 1)
    text = substr(text, length(prefix) + 1)
  fault(text " (the parse failed: the layer check cannot see this source)")
  next
}


# A reduction's records, one a line, tab-separated: P, the commands parsed; R, a file read; I, an
# include (file, line, file read, as written); H, an entity's USR and a folder defining it; U, a
# naming (file, line, USR, name); F, a fault.
!reduce && /^P\t/ { parsed += substr($0, 3); next }
!reduce && /^R\t/ { read[substr($0, 3)] = 1; next }
!reduce && /^I\t/ { split($0, part, "\t"); edges[part[2] "\t" part[3] "\t" part[4]] = part[5]; next }
!reduce && /^H\t/ { split($0, part, "\t"); add_home(part[2], part[3]); next }
!reduce && /^U\t/ { split($0, part, "\t"); uses[part[2] "\t" part[3] "\t" part[4]] = part[5]; next }
!reduce && /^F\t/ { fault(substr($0, 3)); next }

END {
  if (reduce) {
    print "P\t" (parsed + 0)
    for (file in read)
      print "R\t" file
    for (key in edges)
      print "I\t" key "\t" edges[key]
    for (usr in homes) {
      count = split(homes[usr], definers, " ")
      for (i = 1; i <= count; i++)
        print "H\t" usr "\t" definers[i]
    }
    for (key in uses)
      print "U\t" key "\t" uses[key]
    for (text in faults)
      print "F\t" text
    exit
  }
  if (parsed + 0 < parses + 0)
    fault("the indexer parsed " (parsed + 0) " of the build's " parses " commands: the check cannot see the others")
  while ((getline file < files) > 0) {
    if (file == "")
      continue
    check_folder(file)
    if (!(file in read))
      text_includes(file)
  }
  close(files)
  for (key in edges) {
    split(key, part, "\t")
    include_edge(part[1], part[2], part[3], edges[key])
  }
  for (key in uses) {
    split(key, part, "\t")
    usr = part[3]
    if (!(usr in homes))
      continue  # defined by no file of the tree
    from = owner(part[1])
    if (from == "")
      continue
    count = split(homes[usr], definers, " ")
    allowed = 0
    for (i = 1; i <= count && !allowed; i++)
      allowed = crossing(part[1], from, definers[i]) == ""
    if (!allowed)
      fault(part[1] ":" part[2] ": names " qualified(usr, uses[key]) " of " definers[1] ": " describe(from) \
            " may not name " describe(definers[1]) ", " crossing(part[1], from, definers[1]))
  }
  for (text in faults)
    print text
}
