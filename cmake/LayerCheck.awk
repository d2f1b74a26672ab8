# The rules of the `layers` test (cmake/LayerCheck.cmake runs it) over what the build's compiler and
# linker reported:
#   awk -v source=<source folder> -v build=<build folder> -v table=<folders> -v targets=<targets>
#       -f LayerCheck.awk <ninja -t deps> <link>.loaded... <link>.weak... <weak symbols defined>
# table: "folder<TAB>rank<TAB>1 for a support layer<TAB>layer name", a listed folder a line;
# targets: "object folder<TAB>its own table folders<TAB>1 for test code<TAB>folders its links
# reach<TAB>trace stem" (cmake/LayerTable.cmake); the defined symbols as `nm -A -P` prints them.
# Prints one crossing a line, nothing when the build keeps the table. A file of the tree is a file
# under the source folder and outside the build folder; it lies in the longest listed folder
# holding it. Code of a target may use its own folders and those of lower layers; test code also
# the support layers and the folders its program's links reach.

# A path as the tool printed it (relative to the build folder, or absolute), "." and ".." resolved.
function resolved(path) {
  if (path !~ /^\//)
    path = build "/" path
  while (sub(/\/\.\//, "/", path)) {}
  while (sub(/\/[^\/]+\/\.\.\//, "/", path)) {}
  return path
}

# A file of the tree from the source folder, or "" for one outside the tree.
function inTree(path) {
  if (index(path, build "/") == 1 || index(path, source "/") != 1)
    return ""
  return substr(path, length(source) + 2)
}

function owner(file,   probe) {
  probe = file
  while (sub(/\/[^\/]*$/, "", probe))
    if (probe in rank)
      return probe
  return ""
}

function describe(folder) {
  return folder " (layer " rank[folder] ", " name[rank[folder]] ")"
}

# Whether target row `t` may use what folder `to` holds.
function may(t, to) {
  if ((t SUBSEP to) in owns || rank[to] + 0 < rankOf[t] + 0)
    return 1
  return testOf[t] && (support[to] || index(" " reachOf[t] " ", " " to " "))
}

# A file `path` an object of target row `t` read, or a link of it loaded (`verb`).
function hold(t, what, verb, path,   file, folder) {
  file = inTree(path)
  if (file == "")
    return
  folder = owner(file)
  if (folder == "")
    print what ": " verb " " file ", which no folder of the table holds"
  else if (!may(t, folder))
    print what ": " describe(folderOf[t]) " " verb " " file " of " describe(folder)
}

BEGIN {
  FS = "\t"
  while ((getline line < table) > 0) {
    split(line, f, "\t")
    rank[f[1]] = f[2]
    support[f[1]] = f[3] + 0
    name[f[2]] = f[4]
  }
  while ((getline line < targets) > 0) {
    split(line, f, "\t")
    count = split(f[2], own, " ")
    folderOf[f[1]] = own[1]
    for (i = 1; i <= count; i++) {
      owns[f[1], own[i]] = 1
      if (rank[own[i]] + 0 > rankOf[f[1]] + 0)
        rankOf[f[1]] = rank[own[i]]
    }
    testOf[f[1]] = f[3] + 0
    reachOf[f[1]] = f[4]
    if (f[5] != "") {
      traced[f[5] ".loaded"] = traced[f[5] ".weak"] = f[1]
      linkName[f[1]] = f[5]
      sub(/^.*\//, "", linkName[f[1]])
    }
  }
}

# ninja -t deps: an object's line, then the files its compiler read, indented.
FILENAME ~ /deps\.txt$/ && /^[^ ].*: #deps / {
  object = $0
  sub(/: #deps .*/, "", object)
  key = object
  target = match(key, /(^|\/)CMakeFiles\/[^\/]+\.dir\//) ? substr(key, 1, RSTART + RLENGTH - 2) : ""
  sub(/^\//, "", target)
  object = resolved(object)
  known[object] = 1
  next
}
FILENAME ~ /deps\.txt$/ && /^    / {
  path = resolved(substr($0, 5))
  if (path ~ /\.(c|cc|cpp)$/ && inTree(path) != "")
    compiledFrom[object] = compiledFrom[object] SUBSEP path
  if (target in folderOf)
    hold(target, key, "reads", path)
  next
}
FILENAME ~ /deps\.txt$/ { next }

# A trace of a link this configuration no longer makes.
FILENAME ~ /\.(loaded|weak)$/ && !(FILENAME in traced) { next }

# A traced link: each file it loaded, an archive's member as "archive(member)", a thin archive's
# member relative to the archive's folder.
FILENAME ~ /\.loaded$/ {
  t = traced[FILENAME]
  path = $0
  archived = 0
  if (match(path, /\([^()]*\)$/)) {
    member = substr(path, RSTART + 1, RLENGTH - 2)
    path = substr(path, 1, RSTART - 1)
    archived = 1
    if (member !~ /^\//)
      sub(/[^\/]*$/, member, path)
  }
  path = resolved(path)
  if (path in compiledFrom) {
    count = split(compiledFrom[path], sources, SUBSEP)
    for (i = 2; i <= count; i++)
      hold(t, linkName[t], "links an object compiled from", sources[i])
  } else if (index(path, build "/") == 1 && !(path in known) && (archived || path ~ /\.o$/))
    print linkName[t] ": links " path ", an object the build's dependency records do not name (a thin archive's members are named by their paths)"
  else
    hold(t, linkName[t], "links", path)
  next
}

FILENAME ~ /\.weak$/ {
  weakly[$0] = weakly[$0] SUBSEP traced[FILENAME]
  next
}

# The libraries of the tree: a library's archive, then those of the libraries it names.
FILENAME ~ /libraries\.txt$/ {
  count = split($0, named, "\t")
  library[named[1]] = 1
  for (i = 2; i <= count; i++)
    names[named[1], named[i]] = 1
  next
}

# nm -A -P of the libraries: "archive[member]: symbol type [value size]". What a library defines
# (weakly or not) and what its objects refer to that it does not.
FILENAME ~ /symbols\.txt$/ {
  archive = $0
  sub(/\[.*/, "", archive)
  entry = $0
  sub(/^.*\]: /, "", entry)
  split(entry, part, " ")
  if (part[2] == "U")
    refers[archive, part[1]] = 1
  else if (part[2] != "w" && part[2] != "v" && !((archive, part[1]) in defines)) {
    defines[archive, part[1]] = 1
    definedBy[part[1]] = definedBy[part[1]] SUBSEP archive
  }
  next
}

# nm -A -P of the tree's objects, for the weak references: "object: symbol type value size".
{
  split($0, f, ": ")
  symbol = f[2]
  sub(/ .*/, "", symbol)
  if (!(symbol in weakly))
    next
  count = split(weakly[symbol], links, SUBSEP)
  for (i = 2; i <= count; i++)
    print linkName[links[i]] ": refers weakly to " symbol ", which " f[1] " defines: a weak prototype links without its definition"
}

function libraryName(archive) {
  sub(/^.*\/lib/, "", archive)
  sub(/\.a$/, "", archive)
  return archive
}

# Each library's uses of another, against what it names.
END {
  for (key in refers) {
    split(key, part, SUBSEP)
    if ((part[1], part[2]) in defines)
      continue
    count = split(definedBy[part[2]], by, SUBSEP)
    for (i = 2; i <= count; i++)
      if (by[i] != part[1])
        uses[part[1], by[i]] = part[2]
  }
  for (key in uses) {
    split(key, part, SUBSEP)
    if (!(key in names))
      print libraryName(part[1]) ": uses " libraryName(part[2]) " (" uses[key] ") without naming it among its links"
  }
  for (key in names) {
    split(key, part, SUBSEP)
    if (!(key in uses) && (part[2] in library))
      print libraryName(part[1]) ": names " libraryName(part[2]) " among its links, but its code uses nothing of it"
  }
}
