# The library graph against the layer table as the generated build resolves it (cmake/LayerGraphCheck.cmake
# runs it), after every generator expression, INTERFACE library and path CMake's own check of the
# names written cannot see:
#   awk -v build=<build folder> -v source=<source folder> -v table=<folder table> -v targets=<target table>
#       -f LayerGraph.awk <build folder>/build.ninja <symbols>...
# table: one listed folder a line, "folder<TAB>layer number<TAB>1 if a support layer<TAB>layer name";
# targets: one target of the table a line, "role<TAB>name<TAB>kind<TAB>layer<TAB>folder<TAB>own
# folders (blank-separated)<TAB>file", role `library` (an archive), `program` (an executable) or
# `links` (the program that links library `name` whole beside what it links, vost_link_check);
# symbols: `nm -g -P` of each library's archive, a file each, named <library>.symbols.
# Prints one fault a line; prints nothing when the build keeps the table:
# - a program's link line (its archives, after CMake resolved its links), and through each
#   library's `links` program the library's own, holds only libraries of the layers before its own
#   (a test program's also its own layer's and the support layers');
# - a target compiles only sources of its own folders (a test program also the support layers'),
#   a unity batch read for the sources it includes;
# - no library refers weakly to a symbol one of the tree's libraries defines: a weak prototype links
#   without its definition, and would reach a higher layer unseen.

function describe(folder,   number) {
  number = layerOf[folder]
  return folder " (layer " number ", " layerName[number] ")"
}

function describeTarget(t) {
  return t " of " targetFolder[t] " (layer " targetLayer[t] ", " layerName[targetLayer[t]] ")"
}

# A path of the build as an absolute one.
function absolute(path) {
  return path ~ /^\// ? path : build "/" path
}

# The listed folder holding a file of the tree (from the source folder), empty for none.
function owner(file,   probe) {
  probe = file
  while (sub(/\/[^\/]*$/, "", probe))
    if (probe in layerOf)
      return probe
  return ""
}

# Whether target `t` may use what lies in layer `layer`: a layer before its own, or, for test code,
# its own layer or a support layer.
function mayUse(t, layer) {
  if (layer + 0 < targetLayer[t] + 0)
    return 1
  return targetKind[t] == "tests" && (layer + 0 == targetLayer[t] + 0 || supportOf[layer])
}

# The link line of executable `file`, resolved: each archive of the tree it links.
function checkLinks(file, libraries,   t, count, tokens, i, item) {
  if (!(file in programOf))
    return
  t = programOf[file]
  count = shellWords(libraries, tokens)
  for (i = 1; i <= count; i++) {
    item = absolute(tokens[i])
    if (!(item in archiveOf))
      continue
    item = archiveOf[item]
    if ((file in wholeLinkOf && item == t) || mayUse(t, targetLayer[item]))
      continue
    print describeTarget(t) " links " describeTarget(item) " once its links are resolved" \
          (file in wholeLinkOf ? " (" t "_links)" : "")
  }
}

# A compiled file of target `t`: a source, or a unity batch whose includes are its sources.
function checkCompiled(t, file,   line, included) {
  if (file ~ /\/Unity\/unity_[0-9]+_(cxx|c)\.(cxx|c)$/) {
    while ((getline line < file) > 0)
      if (match(line, /^#include "[^"]+"/)) {
        included = substr(line, 11, RLENGTH - 11)
        checkSource(t, included)
      }
    close(file)
    return
  }
  checkSource(t, file)
}

function checkSource(t, file,   relative, folder) {
  if (index(file, source "/") != 1)
    return  # made by the build
  relative = substr(file, length(source) + 2)
  folder = owner(relative)
  if (folder == "") {
    print describeTarget(t) " compiles " relative ", which no folder of the table holds"
    return
  }
  if ((t SUBSEP folder) in ownFolder || (targetKind[t] == "tests" && supportOf[layerOf[folder]]))
    return
  print describeTarget(t) " compiles " relative ", a source of " describe(folder) ", outside its own folder"
}

# Splits a value as the shell would (blanks, double quotes) into words[1..n]; returns n.
function shellWords(text, words,   n, i, c, word, quoted, any) {
  n = 0
  word = ""
  any = 0
  quoted = 0
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "\"") {
      quoted = !quoted
      any = 1
    } else if (c == "\\" && i < length(text)) {
      word = word substr(text, ++i, 1)
      any = 1
    } else if (!quoted && (c == " " || c == "\t")) {
      if (any)
        words[++n] = word
      word = ""
      any = 0
    } else {
      word = word c
      any = 1
    }
  }
  if (any)
    words[++n] = word
  return n
}

# The ninja escapes of a path of a build statement ("$ ", "$:", "$$").
function unescape(text) {
  gsub(/\$ /, " ", text)
  gsub(/\$:/, ":", text)
  gsub(/\$\$/, "$", text)
  return text
}

# The statement read so far (a build line and its variables), checked once it ends.
function finishStatement(   t) {
  if (rule ~ /^(C|CXX)_EXECUTABLE_LINKER__/)
    checkLinks(absolute(output), variables["LINK_LIBRARIES"])
  else if (rule ~ /^(C|CXX)_COMPILER__/) {
    t = variables["OBJECT_DIR"]
    sub(/^.*\//, "", t)
    sub(/\.dir$/, "", t)
    if (t in targetKind)
      checkCompiled(t, absolute(firstInput))
  }
  rule = ""
  delete variables
}

BEGIN {
  while ((getline line < table) > 0) {
    split(line, field, "\t")
    layerOf[field[1]] = field[2]
    supportOf[field[2]] = field[3] + 0
    layerName[field[2]] = field[4]
  }
  while ((getline line < targets) > 0) {
    split(line, field, "\t")
    t = field[2]
    if (field[1] == "links") {
      programOf[field[7]] = t
      wholeLinkOf[field[7]] = t
      continue
    }
    targetKind[t] = field[3]
    targetLayer[t] = field[4]
    targetFolder[t] = field[5]
    count = split(field[6], folders, " ")
    for (i = 1; i <= count; i++)
      ownFolder[t, folders[i]] = 1
    if (field[1] == "library")
      archiveOf[field[7]] = t
    else if (field[1] == "program")
      programOf[field[7]] = t
  }
}

# build.ninja
FILENAME ~ /build\.ninja$/ && /^build / {
  finishStatement()
  statement = $0
  gsub(/\$\$/, "\001", statement)
  gsub(/\$ /, "\002", statement)
  gsub(/\$:/, "\003", statement)
  split(statement, word, " ")
  output = word[2]
  sub(/:$/, "", output)
  rule = word[3]
  firstInput = word[4]
  gsub(/\001/, "$", output); gsub(/\002/, " ", output); gsub(/\003/, ":", output)
  gsub(/\001/, "$", firstInput); gsub(/\002/, " ", firstInput); gsub(/\003/, ":", firstInput)
  next
}
FILENAME ~ /build\.ninja$/ && /^  [A-Z_]+ = / {
  name = $1
  value = $0
  sub(/^  [A-Z_]+ = /, "", value)
  gsub(/\$\$/, "$", value)
  variables[name] = value
  next
}
FILENAME ~ /build\.ninja$/ {
  finishStatement()
  next
}

# An archive's symbols: "name type [value size]", a member's header "archive[member]:" between.
FNR == 1 {
  library = FILENAME
  sub(/^.*\//, "", library)
  sub(/\.symbols$/, "", library)
}
NF >= 2 && $2 ~ /^[wv]$/ {
  weak[library, $1] = 1
  next
}
NF >= 2 && $2 ~ /^[A-Za-z]$/ && $2 != "U" {
  if (!($1 in definedBy))
    definedBy[$1] = library
}

END {
  for (key in weak) {
    split(key, part, SUBSEP)
    if (part[2] in definedBy)
      print describeTarget(part[1]) " refers weakly to " part[2] ", which " describeTarget(definedBy[part[2]]) \
            " defines: a weak prototype links without its definition"
  }
}
