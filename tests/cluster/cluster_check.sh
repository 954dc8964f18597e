#!/usr/bin/env bash
# make check-cluster: pairstatsTiled on a real cluster of Octave's parallel
# package on this machine.
#
#   cluster_check.sh OCTAVE_TOOLBOX_DIR [CLIENT_DIR CLIENT_FUNCTION]
#
# The client function (default: cluster_check of this folder) runs in the
# client's namespace and returns its exit status; make bench runs
# bench/cluster_bench.m on the same cluster.
#
# Four network namespaces of their own on a bridge in a fifth (the switch),
# each with its own host name and a pserver, and a sixth for the client:
#   n1 n2 n3   the cluster, reached only through SSH: each runs sshd with
#              key-only authentication (keys made for this run in its
#              temporary folder; no passwords, no root login) and a pserver
#              whose ports nftables closes to every address but the node's
#              own loopback; the client reaches each through an ssh -L
#              forward to a loopback address of its own (127.0.1.N), with
#              host keys checked against the run's known_hosts. TLS with SRP
#              data made here for the run, through the tunnel too, when the
#              package was built with TLS; otherwise the tunnel alone.
#   n4         a server without TLS reached directly, which pairstatsTiled
#              must refuse
# The run also shows that a client with the wrong key, or a server with the
# wrong host key, gets no forward, that a direct connection to a tunnelled
# server's port fails, and that Ctrl-C during a call ends it and the
# servers' sessions. Addresses are those of these namespaces only
# (10.77.0.0/24 on a bridge that has no link out of the switch's
# namespace). Every process, namespace and file of the run is removed on
# exit, also when a step fails or the run is interrupted. Runs as root (ip
# netns, sshd); the servers run as nobody, since octave-pserver refuses to
# run as root, and the tunnels log in as nobody.
set -euo pipefail

toolbox=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
client_dir=$(cd "${2:-$here}" && pwd)
client=${3:-cluster_check}
limit=${NUMTBX_CLUSTER_TIMEOUT:-300}

if [ "$(id -u)" != 0 ]; then
  echo "check-cluster: needs root (network namespaces)"; exit 1
fi
for tool in ip octave-cli setpriv unshare timeout ssh ssh-keygen /usr/sbin/sshd nft ss; do
  command -v "$tool" > /dev/null || { echo "check-cluster: $tool not found"; exit 1; }
done
server_bin=/usr/libexec/octave-pserver
if [ ! -x "$server_bin" ]; then
  server_bin=$(octave-cli --norc --quiet --eval \
    "pkg load parallel; disp(fullfile(fileparts(which('pserver')), 'bin', 'octave-pserver'))" 2>/dev/null || true)
fi
if [ ! -x "$server_bin" ]; then
  echo "check-cluster: Octave's parallel package (octave-parallel) with its octave-pserver is not installed"; exit 1
fi
octave_bin=$(command -v octave-cli)

P=ntbx$$                      # names of this run: namespaces, links, hosts
work=$(mktemp -d /tmp/numtbx-cluster.XXXXXX)
chmod 755 "$work"
nodes="c n1 n2 n3 n4"

cleanup() {
  local status=$?
  set +e
  for n in $nodes sw; do
    pids=$(ip netns pids "$P$n" 2>/dev/null)
    [ -n "$pids" ] && kill -9 $pids 2>/dev/null
  done
  sleep 0.2
  for n in $nodes sw; do
    ip netns del "$P$n" 2>/dev/null
    rm -rf "/etc/netns/$P$n"
  done
  for n in $nodes; do
    ip link del "${P}a$n" 2>/dev/null
    rm -f "/tmp/.octave-$P-$n.pid"
  done
  rm -rf "$work"
  left=$(ip netns list | grep -c "^$P" || true)
  if [ "$left" != 0 ]; then echo "check-cluster: $left namespaces could not be removed"; status=1; fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The network: a bridge in the switch namespace, a veth from it to each node.
ip netns add "${P}sw"
ip -n "${P}sw" link add br0 type bridge
ip -n "${P}sw" link set br0 up
hosts="127.0.0.1 localhost"
addr() { case $1 in c) echo 10.77.0.1;; n1) echo 10.77.0.11;; n2) echo 10.77.0.12;; n3) echo 10.77.0.13;; n4) echo 10.77.0.14;; esac; }
for n in $nodes; do hosts="$hosts
$(addr $n) $P-$n"; done
for n in $nodes; do
  ip netns add "$P$n"
  mkdir -p "/etc/netns/$P$n"
  printf '%s\n' "$hosts" > "/etc/netns/$P$n/hosts"
  ip link add "${P}a$n" type veth peer name "${P}b$n"
  ip link set "${P}a$n" netns "${P}sw"
  ip link set "${P}b$n" netns "$P$n"
  ip -n "${P}sw" link set "${P}a$n" master br0 up
  ip -n "$P$n" link set "${P}b$n" name eth0
  ip -n "$P$n" addr add "$(addr $n)/24" dev eth0
  ip -n "$P$n" link set eth0 up
  ip -n "$P$n" link set lo up
done

# Can this build of the package do TLS? (Asked in the client's namespace,
# where nothing listens.)
tls=$(ip netns exec "${P}c" timeout 60 "$octave_bin" --norc --quiet --no-history --eval \
  "pkg load parallel; try, c = pconnect({'$P-n1'}, struct('use_tls', true)); catch e, disp(e.message); end" 2>&1 | tail -1)
mkdir -p "$work/home" "$work/client"
chmod 777 "$work/home"
# The servers run as nobody, who may not reach the build folder: they get a
# copy of the toolbox in the run's folder.
cp -R "$toolbox" "$work/toolbox"
chmod -R a+rX "$work/toolbox"
toolbox=$work/toolbox
if [ "$tls" = "TLS not available" ]; then
  tls=0
  echo "check-cluster: this build of the parallel package has no TLS (pconnect: \"TLS not available\");"
  echo "check-cluster: the ssh forwards alone carry the links; the direct server without TLS runs only with 'AllowInsecure', true"
else
  tls=1
  # SRP data for this run only, in its temporary folder, with a random password.
  mkdir -p "$work/srp"
  ( umask 077; head -c 24 /dev/urandom | base64 | tr -d '/+=' > "$work/srp/password" )
  timeout 60 "$octave_bin" --norc --quiet --no-history --eval \
    "pkg load parallel; pkg('prefix', '$work/srp', '$work/srp'); parallel_generate_srp_data('numtbx-test');" \
    < "$work/srp/password" > "$work/srp/log" 2>&1 || { cat "$work/srp/log"; exit 1; }
  chown -R nobody "$work/srp/parallel-srp-data/server"
fi

start_server() {  # node, use_tls
  local node=$1 opts="--octave-binary=$octave_bin"
  if [ "$2" = 1 ]; then
    opts="$opts --auth-file=$work/srp/parallel-srp-data/server/passwd"
  else
    opts="$opts --no-auth"
  fi
  ip netns exec "$P$node" unshare --uts sh -c "hostname $P-$node; exec setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME=$work/home $server_bin $opts" < /dev/null > "$work/$node.log" 2>&1
}
for n in n1 n2 n3; do start_server $n $tls; done
start_server n4 0
for n in n1 n2 n3 n4; do
  for i in $(seq 50); do [ -n "$(ip netns pids "$P$n")" ] && break; sleep 0.1; done
done
sleep 0.5

# SSH: keys of this run, sshd on n1 n2 n3, their pserver ports closed to all
# but the node's loopback, and one forward per server from the client.
ssh_dir=$work/ssh
mkdir -p "$ssh_dir"
ssh-keygen -q -t ed25519 -N '' -C numtbx-client -f "$ssh_dir/client_key"
ssh-keygen -q -t ed25519 -N '' -C numtbx-wrong -f "$ssh_dir/wrong_key"
cp "$ssh_dir/client_key.pub" "$ssh_dir/authorized_keys"
chmod 644 "$ssh_dir/authorized_keys"
: > "$ssh_dir/known_hosts"
mkdir -p /run/sshd   # sshd's privilege separation folder
for n in n1 n2 n3; do
  mkdir -p "$ssh_dir/$n"
  ssh-keygen -q -t ed25519 -N '' -C "$P-$n" -f "$ssh_dir/$n/host_key"
  echo "$P-$n,$(addr $n) $(cut -d' ' -f1,2 "$ssh_dir/$n/host_key.pub")" >> "$ssh_dir/known_hosts"
  cat > "$ssh_dir/$n/sshd_config" <<CONFIG
ListenAddress $(addr $n)
HostKey $ssh_dir/$n/host_key
AuthorizedKeysFile $ssh_dir/authorized_keys
AuthenticationMethods publickey
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin no
AllowUsers nobody
UsePAM no
StrictModes no
AllowTcpForwarding local
PermitOpen 127.0.0.1:12501 127.0.0.1:12502
X11Forwarding no
PidFile none
CONFIG
  ip netns exec "$P$n" /usr/sbin/sshd -f "$ssh_dir/$n/sshd_config" -E "$ssh_dir/$n/sshd.log"
  ip netns exec "$P$n" nft -f - <<RULES
table inet numtbx_pserver {
  chain input {
    type filter hook input priority 0; policy accept;
    iif != "lo" tcp dport { 12501, 12502 } reject with tcp reset
  }
}
RULES
done
# ssh NODE KEY KNOWN_HOSTS LOCAL_ADDRESS: a forward of NODE's pserver ports
tunnel() {
  ip netns exec "${P}c" ssh -F /dev/null -i "$2" -o IdentitiesOnly=yes -o BatchMode=yes \
    -o StrictHostKeyChecking=yes -o UserKnownHostsFile="$3" -o GlobalKnownHostsFile=/dev/null \
    -o ExitOnForwardFailure=yes -o ConnectTimeout=10 -o ServerAliveInterval=5 -N \
    -L "$4:12502:127.0.0.1:12502" -L "$4:12501:127.0.0.1:12501" "nobody@$P-$1"
}
listening() { ip netns exec "${P}c" ss -ltnH "src $1:12502" | grep -q LISTEN; }
# Refusals first: a wrong client key, a wrong host key; neither gets a forward.
ssh-keygen -q -t ed25519 -N '' -C numtbx-other-host -f "$ssh_dir/other_host_key"
awk -v key="$(cut -d' ' -f1,2 "$ssh_dir/other_host_key.pub")" '{ print $1 " " key }' "$ssh_dir/known_hosts" \
  > "$ssh_dir/wrong_known_hosts"
fail=0
if tunnel n1 "$ssh_dir/wrong_key" "$ssh_dir/known_hosts" 127.0.2.1 > "$ssh_dir/wrong_key.log" 2>&1; then fail=1; fi
if ! grep -q 'Permission denied (publickey)' "$ssh_dir/wrong_key.log" || listening 127.0.2.1; then fail=1; fi
echo "check-cluster: a client with the wrong key: $(tr '\n' ' ' < "$ssh_dir/wrong_key.log")"
if tunnel n1 "$ssh_dir/client_key" "$ssh_dir/wrong_known_hosts" 127.0.2.2 > "$ssh_dir/wrong_host.log" 2>&1; then fail=1; fi
if ! grep -q 'Host key verification failed' "$ssh_dir/wrong_host.log" || listening 127.0.2.2; then fail=1; fi
echo "check-cluster: a server with the wrong host key: $(grep -o 'Host key verification failed.' "$ssh_dir/wrong_host.log")"
if [ "$(ip netns pids "${P}n1" | xargs -r ps -o comm= -p | grep -vc sshd)" != 1 ]; then fail=1; fi
# A direct connection to a tunnelled server's port, from the client and
# from another node, fails.
for from in c n4; do
  if ip netns exec "$P$from" timeout 5 bash -c "exec 3<> /dev/tcp/$(addr n1)/12502" 2> /dev/null; then
    echo "FAIL: $P-$from reaches $P-n1's pserver directly"; fail=1
  fi
done
[ "$fail" = 0 ] || { echo "FAIL: the refusals of the SSH set-up"; for n in n1; do cat "$ssh_dir/$n/sshd.log"; done; exit 1; }
echo "check-cluster: wrong key and wrong host key refused, no forward; $P-n1's pserver not reachable directly"
for k in 1 2 3; do
  tunnel n$k "$ssh_dir/client_key" "$ssh_dir/known_hosts" 127.0.1.$k > "$ssh_dir/tunnel$k.log" 2>&1 &
done
for k in 1 2 3; do
  for i in $(seq 100); do listening 127.0.1.$k && break; sleep 0.1; done
  listening 127.0.1.$k || { cat "$ssh_dir/tunnel$k.log" "$ssh_dir/n$k/sshd.log"; echo "FAIL: no forward to $P-n$k"; exit 1; }
done
# The processes of a node other than sshd's: the pserver and the sessions
# it serves.
job_processes() { ip netns pids "$P$1" | xargs -r ps -o comm= -p | grep -vc sshd; }

# The client; when it prints "kill NODE at the first tile", every process of
# NODE is killed as soon as the next job has its first tile back.
cd "$work/client"
set +e
ip netns exec "${P}c" env NUMTBX_CLUSTER_PREFIX="$P" NUMTBX_CLUSTER_TLS="$tls" NUMTBX_CLUSTER_WORK="$work" \
  timeout "$limit" "$octave_bin" --norc --quiet --no-history --no-gui \
  --eval "addpath('$client_dir'); addpath('$here/../octave'); addpath('$toolbox'); exit($client())" 2>&1 |
{
  armed=
  while IFS= read -r line; do
    printf '%s\n' "$line"
    case $line in
      "kill "*" at the first tile") armed=${line#kill }; armed=${armed%% *};;
      "pairstatsTiled: 1 of "*)
        if [ -n "$armed" ]; then
          pids=$(ip netns pids "$P$armed")
          [ -n "$pids" ] && kill -9 $pids
          echo "check-cluster: killed every process of $P-$armed ($(echo $pids | wc -w))"
          armed=
        fi;;
    esac
  done
}
status=${PIPESTATUS[0]}
set -e
[ "$status" = 124 ] && echo "check-cluster: the client did not finish within $limit s"

# Nothing of the job runs on after it: each living server is back to its one
# process, the pserver itself.
for n in n1 n3; do
  for i in $(seq 50); do [ "$(job_processes $n)" -le 1 ] && break; sleep 0.1; done
  count=$(job_processes $n)
  if [ "$count" != 1 ]; then
    echo "FAIL: $P-n$n runs $count processes besides sshd after the client ended, not 1"; status=1
  fi
done

# Ctrl-C during a call on the servers (n1 and n3, each a network of its
# own, through the tunnels): the call ends within seconds, and the servers'
# sessions end with it.
if [ "$status" = 0 ]; then
  log=$work/interrupt.log
  opts="struct('use_tls', false)"
  [ "$tls" = 1 ] && opts="struct('use_tls', true, 'password_file', '$work/srp/parallel-srp-data/client/user_passwd')"
  ip netns exec "${P}c" setsid "$octave_bin" --norc --quiet --no-history --no-gui --eval \
    "pkg load parallel; addpath('$toolbox'); randn('state', 5); X = randn(2000, 6000); \
     cs = {pconnect({'127.0.1.1'}, $opts), pconnect({'127.0.1.3'}, $opts)}; \
     pairstatsTiled(X, 1998, 'Cluster', cs, 'Tile', 50, 'Threads', 1, 'Progress', true); disp('the call finished')" \
    > "$log" 2>&1 &
  leader=$!
  for i in $(seq 600); do grep -q 'pairstatsTiled: 1 of' "$log" && break; sleep 0.1; done
  sessions="$(job_processes n1) $(job_processes n3)"
  kill -INT -- -"$leader" 2> /dev/null
  sent=$(date +%s%N)
  for i in $(seq 100); do kill -0 "$leader" 2> /dev/null || break; sleep 0.05; done
  took=$(( ($(date +%s%N) - sent) / 1000000 ))
  for i in $(seq 100); do [ "$(job_processes n1)" -le 1 ] && [ "$(job_processes n3)" -le 1 ] && break; sleep 0.05; done
  after="$(job_processes n1) $(job_processes n3)"
  cat "$log"
  echo "check-cluster: Ctrl-C: the client ended $took ms after it; processes besides sshd on n1 and n3: $sessions before, $after after"
  if kill -0 "$leader" 2> /dev/null || [ "$took" -gt 5000 ] || [ "$after" != "1 1" ] || [ "$sessions" = "1 1" ] \
     || grep -q 'the call finished' "$log"; then
    echo "FAIL: Ctrl-C during 'Cluster' did not end the call and the servers' sessions"; status=1
  fi
fi
if [ "$status" = 0 ]; then echo "check-cluster: passed"; else echo "check-cluster: FAILED"; fi
exit "$status"
