#!/usr/bin/env bash
# Converts an archive on several machines at once with GNU parallel, into the
# same tree of outputs `korvel -r MODELS -o OUT/` makes on one:
#
#   scripts/convert_over_machines.sh LOGINS MODELS OUT [KORVEL OPTION...]
#
# LOGINS is parallel's --sshloginfile: one machine a line ("8/user@host" runs
# 8 jobs there; ":" is this machine). Each machine needs korvel on its PATH
# (install the .deb) and ssh and rsync. Every Inventor file under MODELS
# (known by its first bytes, as korvel -r knows it) is sent to a machine,
# converted there, and its OBJ and .mtl come back under OUT (an absolute
# path on every machine); the copies on the machine are removed after.
#
# The log of jobs is OUT.joblog: run the same command again after an
# interruption and only the jobs not in the log run (a job that failed is
# not retried; delete its line, or the log, to try it again).
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: scripts/convert_over_machines.sh LOGINS MODELS OUT [KORVEL OPTION...]" >&2
  exit 2
fi
logins=$(realpath "$1") models=$2 out=$(realpath -m "$3")
shift 3
mkdir -p "$out"
cd "$models"

# The files korvel -r would take: "#Inventor" or the gzip signature first.
inventor_files() {
  find . -type f -print0 | while IFS= read -r -d '' file; do
    case $(head -c 9 "$file" | od -An -tx1 | tr -d ' \n') in
      23496e76656e746f72 | 1f8b*) printf '%s\0' "$file" ;;
    esac
  done
}

# {.} is the file without its last extension, as korvel names an output;
# {//} its folder. Both start with "./", which keeps them inside OUT.
inventor_files |
  parallel --will-cite -0 --sshloginfile "$logins" --joblog "$out.joblog" --resume \
    --transferfile {} --return "$out/{.}.obj" --return "$out/{.}.mtl" --cleanup \
    mkdir -p "$out/{//}" '&&' korvel -q "$@" {} -o "$out/{.}.obj"
