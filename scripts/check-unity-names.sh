#!/usr/bin/env bash
# Fails when two sources of one target define the same name at file scope.
# The build compiles a target's sources several at a time as one (see
# CMakeLists.txt), so names that are private to a source (in an anonymous
# namespace, static, a logging category, a const at namespace scope, a
# helper class) meet the names of whichever sources share its batch: a
# clash breaks the build only once a source added or removed elsewhere puts
# the two into one batch. This finds every such pair at once.
#
# Definitions are read from lines that start in the first column, as the
# sources are formatted, outside any function or class: a type, an alias, a
# variable, a function whose name is not qualified (Class::member is not at
# file scope), a logging category or a Q_DECLARE_METATYPE. A name given twice
# is reported even where the two would not clash (overloads): rename one.
# Only names in two different named namespaces may repeat, and the functions
# of one named namespace that other sources call. Sources that
# include Xlib's headers are compiled alone and skipped.
#
# The targets and their sources come from the build: the configure step
# writes them to unity-sources.txt in the build folder, a line each
# ("<target> <source> ...", paths from the top of the tree).
#   scripts/check-unity-names.sh build/unity-sources.txt
set -euo pipefail
if (($# != 1)) || [[ ! -r $1 ]]; then
  echo "usage: $0 <build folder>/unity-sources.txt (written when the build is configured)" >&2
  exit 2
fi
listing=$(realpath "$1")
cd "$(dirname "$0")/.."
mapfile -t targets <"$listing"
if ((${#targets[@]} == 0)); then
  echo "$listing lists no target" >&2
  exit 2
fi

# "<name> <namespace or -> <file> <aliased type or -> <1 if private to the
# source>" for each file-scope definition in the files named. Braces are counted (outside comments, strings and characters) to
# tell file scope, where only namespaces enclose the line, from the inside of
# a function or class; an anonymous namespace adds nothing to the name.
definitions() {
  awk '
    FNR == 1 { if (NR > 1 && depth) print "?", previous; comment = 0; raw = ""; macro = 0; depth = 0; previous = FILENAME }
    END { if (depth) print "?", previous }
    raw != "" { if (index($0, raw)) raw = ""; next }
    macro { macro = /\\$/; next }
    /^[ \t]*#/ { macro = /\\$/; next }
    {
      line = $0
      if (comment) {
        if (!index(line, "*/")) next
        line = substr(line, index(line, "*/") + 2); comment = 0
      }
      # Where the line starts: at file scope when every open brace is a namespace.
      scope = 1; path = ""; anonymous = 0
      for (i = 1; i <= depth; i++) {
        if (kind[i] == "") scope = 0
        else if (kind[i] == "-") anonymous = 1
        else path = path kind[i] "::"
      }
      first = $0
      # What the braces are counted in: no literal or comment.
      while (match(line, /R"[^( ]*\(/)) {
        close_ = ")" substr(line, RSTART + 2, RLENGTH - 3) "\""
        rest = substr(line, RSTART + RLENGTH)
        if (!index(rest, close_)) { raw = close_; line = substr(line, 1, RSTART - 1); break }
        line = substr(line, 1, RSTART - 1) "\"\"" substr(rest, index(rest, close_) + length(close_))
      }
      gsub(/\\./, "", line)
      gsub(/"[^"]*"/, "\"\"", line)
      while (match(line, /[0-9]\047[0-9]/)) line = substr(line, 1, RSTART) substr(line, RSTART + 2)  # 100\047000
      gsub(/\047[^\047]*\047/, "\047\047", line)
      gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", line)
      sub(/\/\/.*/, "", line)
      if (match(line, /\/\*/)) { line = substr(line, 1, RSTART - 1); comment = 1 }
      name_ = ""
      if (match(line, /^[ \t]*(inline +)?namespace( +[A-Za-z_][A-Za-z0-9_:]*)? *\{/)) {
        name_ = substr(line, RSTART, RLENGTH)
        sub(/^[ \t]*(inline +)?namespace */, "", name_); sub(/ *\{$/, "", name_)
        if (name_ == "") name_ = "-"
      }
      n = length(line)
      for (i = 1; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "{") { depth++; kind[depth] = name_; name_ = "" }
        else if (c == "}" && depth > 0) depth--
      }
      if (!scope) next
      # Only what starts in the first column is a declaration of its own.
      if (first !~ /^[A-Za-z_]/) next
      if (first ~ /^(template|namespace|extern|friend|typedef|public|private|protected|using +namespace)([^A-Za-z0-9_]|$)/) next
      name = ""; alias = "-"; private = 1
      if (match(first, /^PELU_LOGGING_CATEGORY\( *[A-Za-z_][A-Za-z0-9_]*/)) {
        name = substr(first, RSTART, RLENGTH); sub(/^PELU_LOGGING_CATEGORY\( */, "", name)
      } else if (match(first, /^(struct|class|union|enum( +(class|struct))?) +(\[\[[^]]*\]\] +)?[A-Za-z_][A-Za-z0-9_]*/)) {
        name = substr(first, RSTART, RLENGTH); sub(/.* /, "", name)
        if (substr(first, RSTART + RLENGTH) ~ /^ *;/) name = ""  # a declaration only
      } else if (match(first, /^Q_DECLARE_METATYPE\([^)]*\)/)) {
        name = substr(first, RSTART, RLENGTH); gsub(/ /, "", name)
      } else if (match(first, /^using +(typename +)?[A-Za-z_][A-Za-z0-9_:]*::[A-Za-z_][A-Za-z0-9_]* *;/)) {
        # A name brought in from a namespace: the same one may be brought in again.
        alias = substr(first, RSTART, RLENGTH); sub(/^using +(typename +)?/, "", alias); sub(/ *;$/, "", alias)
        name = alias; sub(/.*::/, "", name)
      } else if (match(first, /^using +[A-Za-z_][A-Za-z0-9_]* *=/)) {
        name = substr(first, RSTART, RLENGTH); sub(/^using +/, "", name); sub(/ *=$/, "", name)
        # The same alias of the same type may be given again.
        alias = substr(first, RSTART + RLENGTH); gsub(/[ ;]/, "", alias)
      } else {
        # A variable or a function: the last word before the first of ( = { [ ;
        # with at least its type before it; not a member defined out of its class.
        head = first
        sub(/[(={[;].*/, "", head)
        sub(/ +$/, "", head)
        if (head !~ /[ *&>]/ || head ~ /::[A-Za-z_~][A-Za-z0-9_]*$/ || head ~ /operator/) next
        if (match(head, /[A-Za-z_][A-Za-z0-9_]*$/)) name = substr(head, RSTART, RLENGTH)
        # A function of a named namespace that other sources call: overloads of
        # it may be defined in several sources.
        if (!anonymous && substr(first, length(head) + 1, 1) == "(" && head !~ /^(static|const|constexpr) /) private = 0
        # A function declared only ("int run(int argc, char** argv);"): its
        # parameters have types, where a variable made with () has values.
        if (first ~ /\);[ \t]*(\/\/.*)?$/ && substr(first, length(head) + 1, 1) == "(") {
          params = substr(first, length(head) + 2); sub(/\);[^)]*$/, "", params)
          declared = params == ""
          split(params, part, ",")
          for (k in part) if (part[k] ~ /[A-Za-z0-9_>*&] +[*&]*[A-Za-z_]/ || part[k] ~ /[*&]$/) declared = 1
          if (declared) name = ""
        }
        # Names that overloads share by design: the library finds them by their types.
        if (name ~ /^(main|qHash|PrintTo)$/) name = ""
      }
      if (name != "") print name, (path == "" ? "-" : path), FILENAME, alias, private
    }
  ' "$@"
}

status=0
for target in "${targets[@]}"; do
  read -r label sources <<<"$target"
  [[ -n $label ]] || continue
  read -r -a listed <<<"$sources"
  for source in "${listed[@]}"; do
    if [[ ! -f $source ]]; then
      printf '%s: %s is listed but missing; configure the build again\n' "$label" "$source"
      status=1
    fi
  done
  mapfile -t files < <(printf '%s\0' "${listed[@]}" | xargs -0 grep -L '^#include <X11/' 2>/dev/null || true)
  ((${#files[@]})) || continue
  found=$(definitions "${files[@]}")
  if unfollowed=$(grep '^? ' <<<"$found"); then
    printf '%s: braces not followed to the end of:\n%s\n' "$label" "${unfollowed//\? /}"
    status=1
  fi
  # Two definitions of a name clash unless each is in a named namespace of
  # its own (one at file scope meets the other through "using namespace").
  clashes=$(grep -v '^? ' <<<"$found" | sort -u | awk '
    function report(   i, j, list, clash) {
      for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) {
        if (file[i] == file[j] || (alias[i] != "-" && alias[i] == alias[j])) continue
        if (space[i] == "-" || space[j] == "-" || (space[i] == space[j] && (private[i] || private[j]))) clash = 1
      }
      if (!clash) return
      list = name ":"
      for (i = 1; i <= count; i++) if (i == 1 || file[i] != file[i - 1]) list = list " " file[i]
      print list
    }
    $1 != name { report(); name = $1; count = 0 }
    { count++; space[count] = $2; file[count] = $3; alias[count] = $4; private[count] = $5 }
    END { report() }')
  if [[ -n $clashes ]]; then
    printf '%s: names defined at file scope in more than one source:\n%s\n' "$label" "$clashes"
    status=1
  fi
done
exit $status
