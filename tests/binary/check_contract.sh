#!/usr/bin/env bash
# Checks the binary contract of built plug-in files: only mexFunction
# exported (under symbol version MEX on Linux), the host libraries they list,
# which dimension form of the host functions they import, and that the
# toolbox's message library travels with the plug-ins that use it (beside
# them; on Linux found through the run path $ORIGIN and nothing else), that
# no plug-in holds a fused multiply-add, and that AVX instructions lie only
# in the kernels chosen at run time.
#
# usage: check_contract.sh elf|pe TOOLBOX_DIR OBJDUMP NAME:CLASS:LARGE:MEX:MSG...
set -u
kind=$1 toolbox=$2 objdump=$3
shift 3
failures=0 checked=0 newest_glibc=""

fail() { echo "FAIL $file: $*"; failures=$((failures + 1)); }

for contract in "$@"; do
  IFS=: read -r name class large mex msg <<<"$contract"
  suffix=.mexa64; [ "$kind" = pe ] && suffix=.mexw64
  file=$toolbox/${class:+@$class/private/}$name$suffix
  checked=$((checked + 1))
  if [ ! -f "$file" ]; then fail "missing"; continue; fi

  if [ "$kind" = elf ]; then
    # Defined global symbols other than the version definition itself.
    exports=$(readelf -W --dyn-syms "$file" | awk '$7 != "UND" && $7 != "ABS" && ($5 == "GLOBAL" || $5 == "WEAK") {print $8}' | sort -u | tr '\n' ' ')
    [ "$exports" = "mexFunction@@MEX " ] || fail "exports '$exports', expected only mexFunction@@MEX"
    needed=$(readelf -W -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
    imports=$(readelf -W --dyn-syms "$file" | awk '$7 == "UND" {print $8}' | sed 's/@.*//' | sort -u)
    lib_mx=libmx.so lib_mex=libmex.so lib_msg=libnumtbx_msg.so
    for lib in libmx.so libmat.so; do
      [[ " $needed " == *" $lib "* ]] || fail "does not list $lib as needed ($needed)"
    done
    # Loads on every C library from 2.17 (CentOS 7) up: no newer symbol version.
    glibc=$(readelf -W -V "$file" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/^GLIBC_//' | sort -V | tail -n 1)
    if [ -n "$glibc" ] && [ "$(printf '%s\n' "$glibc" 2.17 | sort -V | tail -n 1)" != 2.17 ]; then
      fail "needs GLIBC_$glibc ($(readelf -W --dyn-syms "$file" | grep -o "[A-Za-z0-9_]*@GLIBC_$glibc" | sort -u | tr '\n' ' ')), newer than GLIBC_2.17"
    fi
    newest_glibc="$newest_glibc ${file##*/}:${glibc:-none}"
    runpath=$(readelf -W -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p' | tr '\n' ' ')
    if [ "$msg" = 1 ]; then
      [ "$runpath" = '$ORIGIN ' ] || fail "run path '$runpath', expected only \$ORIGIN"
    else
      [ -z "$runpath" ] || fail "has a run path '$runpath'"
    fi
  else
    dump=$("$objdump" -p "$file")
    exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Table/ {print $NF}' | tr '\n' ' ')
    [ "$exports" = "mexFunction " ] || fail "exports '$exports', expected only mexFunction"
    needed=$(printf '%s\n' "$dump" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
    imports=$(printf '%s\n' "$dump" | awk -F'\t' '/DLL Name:/ {dll=$2; sub(/DLL Name: /, "", dll)} NF == 3 && $2 ~ /^[0-9a-f]+$/ && dll ~ /^lib/ {n=split($3, w, " "); print w[n]}' | sort -u)
    lib_mx=libmx.dll lib_mex=libmex.dll lib_msg=libnumtbx_msg.dll
    [[ " $needed " == *" libmx.dll "* ]] || fail "does not import from libmx.dll ($needed)"
    for dll in $needed; do
      case "$dll" in
        libmx.dll|libmex.dll|libnumtbx_msg.dll|KERNEL32.dll|msvcrt.dll|api-ms-win-*) ;;
        *) fail "imports from $dll, which the host does not supply" ;;
      esac
    done
  fi

  # The written order of operations: no fused multiply-add anywhere (the
  # vector kernels are compiled for AVX2 and AVX-512F, which have them;
  # -ffp-contract=off keeps them out).
  disassembler=$objdump; [ "$kind" = elf ] && disassembler=objdump
  fused=$("$disassembler" -d "$file" | grep -cE '[[:space:]]vf(n)?m(add|sub)')
  [ "$fused" = 0 ] || fail "holds $fused fused multiply-add instructions"
  # Loads and runs on a CPU without AVX: AVX instructions (VEX and EVEX
  # forms, whose mnemonics start with v) only in the kernels chosen at run
  # time, pairstats' AVX2 and AVX-512 functions and the tiles of lane
  # counts 4 and 8 that those files compile.
  avx=$("$disassembler" -d --no-show-raw-insn "$file" |
    awk '/^[0-9a-f]+ <.*>:$/ { fn = $2 } /^ +[0-9a-f]+:\t/ { split($0, p, "\t"); if (p[2] ~ /^v[a-z]/) bad[fn] = 1 }
         END { for (f in bad) print f }' |
    grep -vE 'avx2|avx512|_GLOBAL__N_[0-9]+(tile|correlations)ILi[48]E' | tr '\n' ' ')
  [ -z "$avx" ] || fail "has AVX instructions outside the kernels chosen at run time: $avx"

  if [ "$mex" = 1 ]; then
    [[ " $needed " == *" $lib_mex "* ]] || fail "does not list $lib_mex"
  else
    [[ " $needed " != *" $lib_mex "* ]] || fail "lists $lib_mex, which it must not link"
  fi
  if [ "$msg" = 1 ]; then
    [[ " $needed " == *" $lib_msg "* ]] || fail "does not list $lib_msg"
    beside=$(dirname "$file")/$lib_msg
    if [ ! -f "$beside" ]; then
      fail "has no $lib_msg beside it"
    elif [ "$kind" = elf ] && readelf -W -d "$beside" | grep -q '(RUNPATH)\|(RPATH)'; then
      fail "the $lib_msg beside it has a run path into the build"
    fi
  fi
  if [ "$large" = 1 ]; then
    grep -qx 'mxCreateDoubleMatrix_730' <<<"$imports" || fail "does not import mxCreateDoubleMatrix_730"
    ! grep -q '_700$' <<<"$imports" || fail "imports a 32-bit-dimension form: $(grep '_700$' <<<"$imports" | tr '\n' ' ')"
  else
    grep -qx 'mxCreateDoubleMatrix_700' <<<"$imports" || fail "does not import mxCreateDoubleMatrix_700"
    ! grep -q '_730$' <<<"$imports" || fail "imports a 64-bit-dimension form: $(grep '_730$' <<<"$imports" | tr '\n' ' ')"
  fi
done

[ -n "$newest_glibc" ] && echo "newest GLIBC version needed:$newest_glibc"
echo "$kind contract: $checked file(s) checked, $failures failure(s)"
[ "$failures" = 0 ] && [ "$checked" -gt 0 ]
