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
#   n1 n2 n3   the cluster: TLS with SRP data made here for this run, in a
#              temporary folder, when the package was built with TLS;
#              otherwise without (the package then cannot do TLS at all) and
#              the client passes 'AllowInsecure', true, on this network that
#              nothing outside the namespaces reaches
#   n4         a server without TLS, which pairstatsTiled must refuse
# Addresses are those of these namespaces only (10.77.0.0/24 on a bridge that
# has no link out of the switch's namespace). Every process, namespace and
# file of the run is removed on exit, also when a step fails or the run is
# interrupted. Runs as root (ip netns); the servers run as nobody, since
# octave-pserver refuses to run as root.
set -euo pipefail

toolbox=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
client_dir=$(cd "${2:-$here}" && pwd)
client=${3:-cluster_check}
limit=${NUMTBX_CLUSTER_TIMEOUT:-300}

if [ "$(id -u)" != 0 ]; then
  echo "check-cluster: needs root (network namespaces)"; exit 1
fi
for tool in ip octave-cli setpriv unshare timeout; do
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
  echo "check-cluster: the cluster runs without it, on namespaces nothing else reaches, with 'AllowInsecure', true"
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
  for i in $(seq 50); do [ "$(ip netns pids "$P$n" | wc -l)" -le 1 ] && break; sleep 0.1; done
  count=$(ip netns pids "$P$n" | wc -l)
  if [ "$count" != 1 ]; then
    echo "FAIL: $P-$n runs $count processes after the client ended, not 1"; status=1
  fi
done
if [ "$status" = 0 ]; then echo "check-cluster: passed"; else echo "check-cluster: FAILED"; fi
exit "$status"
