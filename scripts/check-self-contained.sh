#!/usr/bin/env bash
# Fails when a tracked file other than documentation reaches for the folder that lies beside
# our own checkout on the team's machines: a clone elsewhere has nothing there, so whatever
# the build or the tests read must live in the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='\.\./shared\b|["'"'"']shared["'"'"']|/shared/(testdata|standards|protocols|spec)'
if found=$(git grep -nIE "$pattern" -- . ':(exclude)*.md' ':(exclude)scripts/check-self-contained.sh'); then
  echo "These tracked files name the folder beside the checkout; copy what they need into the tree:" >&2
  echo "$found" >&2
  exit 1
fi
