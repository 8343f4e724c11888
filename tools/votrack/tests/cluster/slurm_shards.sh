#!/usr/bin/env bash
# The sharding the README shows for a batch cluster, run on a real one: starts a
# one-node Slurm cluster on localhost (munged, slurmctld and slurmd from
# Debian's packages, their configuration, sockets and state in a temporary
# folder), submits `votrack eval` as an array job of three shards, merges the
# shards with `votrack report` and checks that the merge gives the scores and
# result files of one unsharded run (all but the time column). Stops the
# cluster and removes the folder whatever happens.
#
# usage: slurm_shards.sh VOTRACK SEQUENCES_DIR
# Exits 77 (skipped) when not run as root: slurmd starts the jobs as their
# submitter, which needs root.
set -euo pipefail

if [ "$#" -ne 2 ]; then
  echo "usage: $0 VOTRACK SEQUENCES_DIR" >&2
  exit 2
fi
VOTRACK=$(realpath "$1")
if [ ! -d "$2" ]; then
  echo "error: no development set at $2 (the sequences folder beside the checkout)" >&2
  exit 1
fi
SEQUENCES=$(realpath "$2")
SEQUENCE_NAMES=(Crossing DragonBaby ball1 bag)
SHARDS=3
EVAL_OPTIONS=(--max-frames 40 --no-progress)

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: a Slurm cluster of one's own needs root (slurmd runs jobs as their submitter)"
  exit 77
fi
for program in munged mungekey slurmctld slurmd sbatch sinfo scontrol; do
  if ! command -v "$program" >/dev/null; then
    echo "error: $program not found: install munge, slurmctld, slurmd and slurm-client (scripts/install-deps.sh)" >&2
    exit 1
  fi
done
inputs=()
for name in "${SEQUENCE_NAMES[@]}"; do
  if [ ! -d "$SEQUENCES/$name" ]; then
    echo "error: sequence $SEQUENCES/$name not found" >&2
    exit 1
  fi
  inputs+=("$SEQUENCES/$name")
done

# Unix socket paths are short (108 bytes): the folder goes under /tmp, not
# the build tree. munged wants every folder above its socket searchable by all.
WORK=$(mktemp -d /tmp/votrack-slurm.XXXXXX)
chmod 755 "$WORK"
daemons=()
stop_cluster() {
  local pid
  for pid in "${daemons[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${daemons[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  daemons=()
}
finish() {
  local status=$?
  stop_cluster
  if [ "$status" -ne 0 ]; then
    for log in "$WORK"/*.log "$WORK"/run/*.log; do
      [ -f "$log" ] && { echo "--- $log"; tail -n 30 "$log"; }
    done
  fi
  rm -rf "$WORK"
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Two free TCP ports on the loopback, so that a cluster already running on
# this machine (or another run of this test) is left alone.
read -r CTLD_PORT SLURMD_PORT < <(python3 -c '
import socket
a, b = socket.socket(), socket.socket()
a.bind(("127.0.0.1", 0)); b.bind(("127.0.0.1", 0))
print(a.getsockname()[1], b.getsockname()[1])')

mungekey --create --keyfile="$WORK/munge.key"
munged --foreground --socket="$WORK/munge.socket" --key-file="$WORK/munge.key" --log-file="$WORK/munged.log" \
  --pid-file="$WORK/munged.pid" --seed-file="$WORK/munged.seed" >"$WORK/munged.out.log" 2>&1 &
daemons+=($!)

mkdir -p "$WORK/state" "$WORK/spool" "$WORK/run"
# No cgroups and no accounting: what a container without systemd can run. The
# node has 6 CPUs whatever the machine has (config_overrides), so the three
# shards of 2 CPUs each run at once.
cat >"$WORK/slurm.conf" <<EOF
ClusterName=votrack-test
SlurmctldHost=localhost
SlurmctldPort=$CTLD_PORT
SlurmdPort=$SLURMD_PORT
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$WORK/munge.socket
CredType=cred/munge
StateSaveLocation=$WORK/state
SlurmdSpoolDir=$WORK/spool
SlurmctldPidFile=$WORK/slurmctld.pid
SlurmdPidFile=$WORK/slurmd.pid
SlurmctldLogFile=$WORK/slurmctld.log
SlurmdLogFile=$WORK/slurmd.log
MailProg=/bin/true
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
MpiDefault=none
ReturnToService=2
NodeName=votrack-node NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=6 State=UNKNOWN
PartitionName=votrack Nodes=votrack-node Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="$WORK/slurm.conf"
# A job this test runs inside must not lend its own allocation to sbatch.
while IFS='=' read -r variable _; do
  case "$variable" in SLURM_CONF) ;; SLURM_* | SBATCH_*) unset "$variable" ;; esac
done < <(env)

for _ in $(seq 50); do
  [ -S "$WORK/munge.socket" ] && break
  sleep 0.1
done
slurmctld -D -f "$SLURM_CONF" >"$WORK/slurmctld.out.log" 2>&1 &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" -N votrack-node >"$WORK/slurmd.out.log" 2>&1 &
daemons+=($!)

state=""
for _ in $(seq 60); do
  state=$(sinfo -h -N -o %t 2>/dev/null || true)
  [ "$state" = "idle" ] && break
  sleep 0.5
done
if [ "$state" != "idle" ]; then
  echo "error: the Slurm node did not come up (state '${state}')" >&2
  exit 1
fi
echo "slurm cluster up: $(sinfo -h -o '%P %D node(s) %c CPUs %t')"

cd "$WORK/run"
"$VOTRACK" eval "${inputs[@]}" "${EVAL_OPTIONS[@]}" --jobs 2 --out whole >whole.log 2>&1 || {
  cat whole.log
  exit 1
}

# The README's Slurm command, with --wait so that the test knows when the
# array is done (and fails if a shard failed).
job_command="$(printf '%q ' "$VOTRACK" eval "${inputs[@]}" "${EVAL_OPTIONS[@]}")"
job_command+='--jobs $SLURM_CPUS_PER_TASK --shard $SLURM_ARRAY_TASK_ID/'"$SHARDS"' --out shard-$SLURM_ARRAY_TASK_ID'
if ! sbatch --wait --array=1-$SHARDS --cpus-per-task=2 --output=slurm-%a.log --wrap "$job_command"; then
  cat slurm-*.log
  echo "error: the array job failed" >&2
  exit 1
fi
"$VOTRACK" report shard-* --out all --no-progress >report.log 2>&1 || {
  cat report.log
  exit 1
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
for k in $(seq $SHARDS); do
  grep -q "\"shard\": \"$k/$SHARDS\"" "shard-$k/eval.json" || fail "shard-$k/eval.json does not name shard $k/$SHARDS"
done
cmp -s whole/scores.csv all/scores.csv || fail "the merged scores.csv differs from the unsharded run's: $(diff whole/scores.csv all/scores.csv | head -5)"

# Every result file of the whole run is in exactly one shard, and equal to it;
# the .csv files but for their time columns (ms and cpuMs, the second and third).
(cd whole/results && find . -type f | sort) >whole-files.txt
for k in $(seq $SHARDS); do
  (cd "shard-$k/results" && find . -type f)
done | sort >shard-files.txt
cmp -s whole-files.txt shard-files.txt || fail "the shards' result files are not the whole run's: $(diff whole-files.txt shard-files.txt | head -5)"
for k in $(seq $SHARDS); do
  [ -s "shard-$k/results/ours/${SEQUENCE_NAMES[$((k - 1))]}.txt" ] || fail "shard $k did not run ${SEQUENCE_NAMES[$((k - 1))]}"
  while read -r file; do
    case "$file" in
      *.csv) cmp -s <(cut -d, -f1,4- "whole/results/$file") <(cut -d, -f1,4- "shard-$k/results/$file") ||
        fail "results/$file of shard $k differs from the unsharded run's" ;;
      *) cmp -s "whole/results/$file" "shard-$k/results/$file" ||
        fail "results/$file of shard $k differs from the unsharded run's" ;;
    esac
  done < <(cd "shard-$k/results" && find . -type f | sed 's|^\./||')
done

echo "compared $(wc -l <whole-files.txt) result files of ${#SEQUENCE_NAMES[@]} sequences in $SHARDS shards and scores.csv ($(($(wc -l <whole/scores.csv) - 1)) rows)"
if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "the merged shards equal the unsharded run"
