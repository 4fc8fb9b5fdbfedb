#!/usr/bin/env bash
# Runs the README's Slurm job array on a one-node Slurm of the test's own, scaled to the machine: munged,
# slurmctld and slurmd started from a temporary folder (their key, sockets, state, spool, pids and logs in
# it, ports of their own), nothing of the system's /etc read or changed. Each task of the array must end
# well and write the files, report and output the same command writes outside Slurm with the same
# variables. The array as the README had it before (processes from --cpus-per-task, inside an allocation of
# one task) must fail with mpirun's own refusal in its message. The daemons and every process of the jobs
# are stopped, and the folder removed, however the test ends. Skipped (77) when not root or without Slurm,
# munge, LAMMPS or mpirun.
# usage: slurm_job_array_test.sh QUARNEL_BATCH README
set -euo pipefail
batch=$(realpath "$1")
readme=$2
export PATH="$PATH:/usr/sbin:/sbin"
# Every wait of the test is bounded: no step may hang CI.
readonly start_seconds=60 job_seconds=120 stop_seconds=15

skip() {
  echo "SKIP: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "the test's own Slurm and munge daemons need root"
for program in munged mungekey slurmctld slurmd sbatch squeue sinfo scontrol scancel setpriv lmp mpirun; do
  command -v "$program" >/dev/null || skip "$program is not installed (tools/deps.sh: slurm-wlm, munge, lammps, openmpi-bin)"
done
[ -x /usr/bin/python3 ] || skip "/usr/bin/python3 (which finds free ports) is not installed"
id munge >/dev/null 2>&1 || skip "there is no munge user (the munge package makes it)"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-slurm-XXXXXX")
conf=$tmp/slurm/slurm.conf
munged_pid='' slurmctld_pid='' slurmd_pid=''
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The processes of this test's Slurm and munge: the daemons name the folder in their arguments, and the
# Slurm daemons and every program of their jobs carry its slurm.conf in their environment (the clients are
# given it per command; this script carries neither).
ours() {
  local process pid
  for process in /proc/[0-9]*; do
    pid=${process#/proc/}
    [ "$pid" != $$ ] || continue
    if grep -qzxF "SLURM_CONF=$conf" "$process/environ" 2>/dev/null ||
      grep -qzF "$tmp/" "$process/cmdline" 2>/dev/null; then
      echo "$pid"
    fi
  done
  return 0
}
slurm() { SLURM_CONF=$conf timeout 30 "$@"; }
# stop PID: SIGTERM, then SIGKILL when it has not ended within stop_seconds.
stop() {
  local pid=$1 deadline=$((SECONDS + stop_seconds))
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}
show_logs() {
  local log
  for log in "$tmp"/munge/munged.log "$tmp"/slurm/slurmctld.log "$tmp"/slurm/slurmd.log; do
    [ -f "$log" ] && { echo "== $log"; tail -n 30 "$log"; }
  done >&2
  return 0
}
cleanup() {
  local status=$? left=() deadline=$((SECONDS + stop_seconds))
  set +e
  [ $status -ne 0 ] && show_logs
  # The jobs first, while the controller can still end them; their programs end with them.
  if [ -n "$slurmctld_pid" ]; then
    slurm scancel --quiet --partition=quarnel 2>/dev/null
    while [ -n "$(slurm squeue --noheader 2>/dev/null)" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  fi
  stop "$slurmd_pid"
  stop "$slurmctld_pid"
  stop "$munged_pid"
  # What the daemons started ends with them (the controller's script helper, a job step's slurmstepd).
  deadline=$((SECONDS + stop_seconds))
  while [ -n "$(ours)" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  mapfile -t left < <(ours)
  if [ ${#left[@]} -gt 0 ]; then
    echo "FAIL: left running: $(ps -o pid=,args= -p "$(IFS=,; echo "${left[*]}")")" >&2
    kill -KILL "${left[@]}" 2>/dev/null
    status=1
  fi
  rm -rf "$tmp"
  exit $status
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# wait_for SECONDS WHAT COMMAND...: until COMMAND succeeds, while the daemons started so far run.
wait_for() {
  local seconds=$1 what=$2 deadline=$((SECONDS + $1)) pid
  shift 2
  until "$@" >/dev/null 2>&1; do
    for pid in $munged_pid $slurmctld_pid $slurmd_pid; do
      kill -0 "$pid" 2>/dev/null || fail "$what: $(ps -o args= -p "$pid" || echo "daemon $pid") ended"
    done
    [ $SECONDS -lt $deadline ] || fail "$what: not within $seconds s"
    sleep 0.2
  done
}

# munge, as its own user, on a key made for this test; the folders it keeps things in are its own.
chmod 0711 "$tmp"
# Its socket's folder must be open to all (the key in it is munge's alone).
mkdir -m 0711 "$tmp/munge"
chown munge:munge "$tmp/munge"
as_munge=(setpriv --reuid=munge --regid=munge --clear-groups --)
"${as_munge[@]}" test -x "$tmp/munge" || fail "the munge user cannot reach $tmp (TMPDIR=${TMPDIR:-})"
socket=$tmp/munge/munge.socket
"${as_munge[@]}" mungekey --create --keyfile="$tmp/munge/munge.key" || fail "mungekey could not make a key"
# setpriv becomes munged: the pid is the daemon's.
"${as_munge[@]}" munged --foreground --socket="$socket" --key-file="$tmp/munge/munge.key" \
  --pid-file="$tmp/munge/munged.pid" --log-file="$tmp/munge/munged.log" --seed-file="$tmp/munge/munged.seed" \
  >/dev/null 2>&1 &
munged_pid=$!
wait_for $start_seconds "munged's socket" test -S "$socket"

# Slurm: one node, this machine with its CPUs and memory, on two free ports.
node=$(hostname -s)
cpus=$(nproc)
memory=$(awk '$1 == "MemTotal:" { print int($2 / 1024) }' /proc/meminfo)
read -r controller_port node_port < <(/usr/bin/python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))')
[ -n "${node_port:-}" ] || fail "no free ports found"
mkdir -p "$tmp/slurm/state" "$tmp/slurm/spool" "$tmp/jobs" "$tmp/jobs-tmp" "$tmp/reference"
: >"$tmp/slurm/plugstack.conf"
cat >"$conf" <<EOF
ClusterName=quarnel
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
MpiDefault=none
ReturnToService=2
SlurmdParameters=config_overrides
PlugStackConfig=$tmp/slurm/plugstack.conf
StateSaveLocation=$tmp/slurm/state
SlurmdSpoolDir=$tmp/slurm/spool
SlurmctldPidFile=$tmp/slurm/slurmctld.pid
SlurmdPidFile=$tmp/slurm/slurmd.pid
SlurmctldLogFile=$tmp/slurm/slurmctld.log
SlurmdLogFile=$tmp/slurm/slurmd.log
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=quarnel Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
SLURM_CONF=$conf slurmctld -D -f "$conf" >"$tmp/slurm/slurmctld.out" 2>&1 &
slurmctld_pid=$!
SLURM_CONF=$conf slurmd -D -f "$conf" -N "$node" >"$tmp/slurm/slurmd.out" 2>&1 &
slurmd_pid=$!
idle() { [ "$(slurm sinfo --noheader --nodes="$node" --format=%T)" = idle ]; }
wait_for $start_seconds "the node idle in sinfo" idle
echo "Slurm up in $SECONDS s: node $node, $cpus CPUs, $memory MB, ports $controller_port and $node_port"

# The README's line, scaled: two tasks of the array, each of two processes (one on a single core), on
# tori of 1,024 and 2,048 atoms, enough for two processes.
line=$(grep -m 1 '^sbatch ' "$readme") || fail "$readme has no line that starts with sbatch"
tasks=$((cpus >= 2 ? 2 : 1))
scaled=$line
scale() {
  local from=$1 to=$2
  [[ $scaled == *"$from"* ]] || fail "the README's sbatch line has no '$from' to scale: $line"
  scaled=${scaled//"$from"/"$to"}
}
scale --array=1-8 --array=1-2
scale --ntasks=16 --ntasks=$tasks
scale '100*SLURM_ARRAY_TASK_ID' '64*SLURM_ARRAY_TASK_ID'
[[ $scaled == *"--relax-procs \$SLURM_NTASKS"* ]] || fail "the README's line does not take its processes from SLURM_NTASKS: $line"
wrap=${scaled#*--wrap \'}
wrap=${wrap%\'}
[ "$wrap" != "$scaled" ] || fail "the README's sbatch line has no --wrap '...': $line"

# The jobs find quarnel-batch on PATH, and before the real mpirun one that notes how many processes each
# job asked it for.
mkdir "$tmp/bin"
cat >"$tmp/bin/mpirun" <<EOF
#!/bin/sh
processes=
for argument; do [ "\$previous" = -np ] && processes=\$argument; previous=\$argument; done
echo "\${SLURM_ARRAY_JOB_ID:-\${SLURM_JOB_ID:-outside}} \${SLURM_ARRAY_TASK_ID:--} \$processes" >>"$tmp/mpirun.calls"
exec $(command -v mpirun) "\$@"
EOF
chmod +x "$tmp/bin/mpirun"
touch "$tmp/mpirun.calls"
job_path="$tmp/bin:$(dirname "$batch"):$PATH"

# submit FOLDER COMMAND-LINE: the job's number, the line run in FOLDER as a user runs it.
submit() {
  local said
  said=$(cd "$1" && PATH=$job_path TMPDIR=$tmp/jobs-tmp SLURM_CONF=$conf timeout 30 bash -c "$2") ||
    fail "sbatch refused: $2"
  [[ $said =~ ^Submitted\ batch\ job\ ([0-9]+)$ ]] || fail "sbatch said: $said"
  echo "${BASH_REMATCH[1]}"
}
# states JOB: each task's number, state and exit code, in order, once none is pending or running.
states() {
  slurm scontrol --oneliner show job "$1" | sed -E 's/.* ArrayTaskId=([0-9]+) .* JobState=([A-Z_]+) .* ExitCode=([0-9:]+) .*/\1 \2 \3/' | sort -n
}
ended() { ! slurm squeue --noheader --jobs="$1" --format=%T | grep -q .; }

started=$(date +%s)
job=$(submit "$tmp/jobs" "$scaled")
wait_for $job_seconds "the job array $job to end" ended "$job"
echo "The array ran in $(($(date +%s) - started)) s: $scaled"
[ "$(states "$job")" = "$(printf '1 COMPLETED 0:0\n2 COMPLETED 0:0')" ] ||
  fail "the array's tasks did not all complete: $(states "$job" | tr '\n' ';') $(tail -n 5 "$tmp"/jobs/slurm-*.out)"

# The same command outside Slurm, with the variables its allocation gives, writes the same.
for id in 1 2; do
  (cd "$tmp/reference" && PATH=$job_path TMPDIR=$tmp/jobs-tmp SLURM_ARRAY_TASK_ID=$id \
    SLURM_NTASKS=$tasks timeout $job_seconds sh -c "$wrap" >"slurm-${job}_$id.out" 2>&1) ||
    fail "the README's command did not run outside Slurm: $(cat "$tmp/reference/slurm-${job}_$id.out")"
done
for id in 1 2; do
  n=$((64 * id))
  [ -s "$tmp/jobs/n$n/H16${n}1c6.hin" ] || fail "task $id wrote no n$n/H16${n}1c6.hin"
  grep -q '"relax_steps":[1-9]' "$tmp/jobs/n$n.jsonl" || fail "task $id relaxed nothing: $(cat "$tmp/jobs/n$n.jsonl")"
done
diff -r "$tmp/reference" "$tmp/jobs" || fail "the jobs wrote otherwise than the same commands outside Slurm"
[ -z "$(ls -A "$tmp/jobs-tmp")" ] || fail "the jobs left files in their TMPDIR: $(ls -A "$tmp/jobs-tmp")"
# Each task's relaxation on as many processes as its allocation has tasks.
if [ "$tasks" -gt 1 ]; then
  expected=$(printf '%s\n' "$job 1 $tasks" "$job 2 $tasks" "outside 1 $tasks" "outside 2 $tasks")
else
  expected=''
fi
[ "$(sort -u "$tmp/mpirun.calls")" = "$expected" ] ||
  fail "mpirun (job, task, processes) was asked for $(sort -u "$tmp/mpirun.calls" | tr '\n' ';') instead of $(tr '\n' ';' <<<"$expected")"

# As the README had it: the processes from --cpus-per-task, in an allocation of one task, which mpirun
# refuses.
if [ "$cpus" -ge 2 ]; then
  mkdir "$tmp/refused"
  refused=$(submit "$tmp/refused" "sbatch --ntasks=1 --cpus-per-task=2 --wrap 'quarnel-batch -c 16 -n 64 --torus H --tiling C6 --relax --relax-procs \$SLURM_CPUS_PER_TASK --dir .'")
  wait_for $job_seconds "the job $refused to end" ended "$refused"
  said=$(cat "$tmp/refused/slurm-$refused.out")
  # mpirun names the program it starts on every rank: setpriv, which ends the rank with mpirun, before lmp.
  expected="quarnel-batch: H16641c6.hin: LAMMPS failed: mpirun: There are not enough slots available in the system to satisfy the 2 slots that were requested by the application: $(command -v setpriv)"
  grep -qxF "$expected" <<<"$said" || fail "the refused job said: $said"
  [[ $(slurm scontrol --oneliner show job "$refused") == *"JobState=FAILED "*"ExitCode=1:0 "* ]] ||
    fail "the refused job did not fail: $(slurm scontrol --oneliner show job "$refused")"
fi
echo "PASS in $SECONDS s, the daemons still to stop"
