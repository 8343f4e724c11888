#!/usr/bin/env bash
# The layers of tools/votrack run one way: a folder includes only itself and
# the folders listed for it below, and no two files (a header and its source
# count as one) include each other round a loop. Fails naming the include.
set -euo pipefail
cd "$(dirname "$0")/../tools/votrack"

# folder: the folders it may include besides itself
declare -A MAY=(
  [common]=""
  [media]="common"
  [dataset]="common media"
  [host]="common media"
  [analysis]="common media dataset host"
  [report]="common media dataset analysis"
  [replay]="common media dataset host analysis"
  [live]="common media dataset host analysis"
  [eval]="common media dataset host analysis report"
  [tune]="common media dataset host analysis report eval"
  [cli]="common media dataset host analysis report replay live eval tune"
  [.]="cli common"
)

folder_of() { # tool path -> its top folder ("." for main.cpp)
  case "$1" in */*) echo "${1%%/*}" ;; *) echo . ;; esac
}
unit_of() { echo "${1%.*}"; }

status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
  from=$(folder_of "$file")
  if [[ -z "${MAY[$from]+x}" ]]; then
    echo "tool-layers: $file: folder '$from' has no place in the layers" >&2
    status=1
    continue
  fi
  while IFS= read -r inc; do
    [[ -f "$inc" ]] || continue # the library's or a system header
    to=$(folder_of "$inc")
    if [[ "$to" != "$from" && " ${MAY[$from]} " != *" $to "* ]]; then
      echo "tool-layers: $file includes $inc: $from may include only ${MAY[$from]:-nothing} besides itself" >&2
      status=1
    fi
    [[ $(unit_of "$file") != $(unit_of "$inc") ]] && echo "$(unit_of "$file") $(unit_of "$inc")" >>"$edges"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -path ./tests -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort)

# A loop among the files: tsort reports it.
if ! loops=$(tsort "$edges" 2>&1 >/dev/null) || [[ -n "$loops" ]]; then
  echo "tool-layers: an include loop:" >&2
  echo "$loops" | sed -e "s/^.*input contains a loop:/ a loop:/" -e "s/^tsort: /   /" >&2
  status=1
fi
exit $status
