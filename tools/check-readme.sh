#!/usr/bin/env bash
# Fails when a file, folder or command-line option that README.md or docs/ names is gone, so the
# documents cannot drift from the tree. Usage: tools/check-readme.sh [REPO_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
shopt -s nullglob
documents=(README.md docs/*.md)
# Options of other programs that the documents show in use.
external_options=" --check --qdf --object-streams --headless --convert-to --no-deps "
missing=0

# Paths inside the repository: words that start with one of its top-level folders.
roots='(tools|src|docs|samples|tests|bench|locales|resources|cmake|\.ci)'
while IFS= read -r path; do
  path=${path%%[.,:;)]}
  case "$path" in *'*'*|*'<'*|*'{'*) continue ;; esac
  # A name without a suffix stands for its files (src/analyzer/bounded_match: .h and .cpp).
  if [ ! -e "$path" ] && ! compgen -G "$path.*" >/dev/null; then
    echo "missing path: $path"
    missing=1
  fi
done < <(grep -ohE "(^|[\` (])$roots/[A-Za-z0-9_./*<>{}-]*" "${documents[@]}" |
         sed -E 's/^[` (]//' | sort -u)

# Options of the program and of the scripts: every --word must be read somewhere in the code.
while IFS= read -r option; do
  case "$external_options" in *" $option "*) continue ;; esac
  if ! grep -rqF -- "\"$option" src tools bench 2>/dev/null &&
     ! grep -rqF -- "{\"${option#--}\"" src tools bench 2>/dev/null &&
     ! grep -rqE -- "(^|[ |=\"'(])$option([ =|\")]|$)" tools/*.sh tools/*.py bench 2>/dev/null; then
    echo "option not found in the code: $option"
    missing=1
  fi
done < <(grep -ohE -- "(^|[\` \[|])--[a-z][a-z0-9-]+" "${documents[@]}" | sed -E 's/^[^-]*//' | sort -u)

if [ "$missing" -ne 0 ]; then
  echo "README.md or docs/ name something the tree no longer has."
  exit 1
fi
echo "README.md and docs/: every named path and option exists."
