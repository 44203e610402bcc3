#!/usr/bin/env bash
# Makes the committed seed corpora again: object files by srec_cat, packet streams by the seed
# maker of a fuzz build tree. fuzz/make-corpus.sh [fuzz build dir, default build-fuzz]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
corpus=$root/fuzz/corpus
mkdir -p "$corpus"/{IntelHex,SRecord,MxdHex,RawImage,RxPath}

# Intel HEX: linear and segment addressing, every window of the address map.
rm -f "$corpus"/*/*
hex=$corpus/IntelHex
srec_cat -generate 0 0x60 -repeat-string "Quenby310VQ " -o "$hex/flash-linear.hex" -intel -address-length=4
srec_cat -generate 0x8000 0x8040 -repeat-data 0 1 2 3 0xC0 0xDB 0xFE 0x7F -o "$hex/flash-segment.hex" -intel -address-length=3
srec_cat -generate 0x10001000 0x10001020 -constant 0x5A -generate 0x10002FF0 0x10003000 -constant 0xA5 \
    -o "$hex/uicr.hex" -intel
srec_cat -generate 0x01000000 0x01000020 -repeat-data 0 1 2 3 0xC0 0xDB 0xFE 0x7F -generate 0x01FF8000 0x01FF8010 -constant 0x11 \
    -generate 0x00FF8000 0x00FF8010 -constant 0x22 -o "$hex/net-core-and-config.hex" -intel
srec_cat -generate 0x4000 0x4020 -repeat-data 0 1 2 3 0xC0 0xDB 0xFE 0x7F -o "$hex/nvm.hex" -intel
# Lines ended by a lone CR.
tr '\n' '\r' < "$hex/flash-linear.hex" > "$hex/cr-lines.hex"

# S-records: S1, S2 and S3 data, with the header and count records srec_cat adds.
srec=$corpus/SRecord
srec_cat -generate 0 0x40 -repeat-string "Quenby310VQ " -header "seed" -o "$srec/s1.s19" -motorola -address-length=2
srec_cat -generate 0x18000 0x18030 -repeat-data 0 1 2 3 0xC0 0xDB 0xFE 0x7F -header "seed" -o "$srec/s2.s28" -motorola -address-length=3
srec_cat -generate 0x10001000 0x10001020 -constant 0x5A -generate 0x01000000 0x01000010 -repeat-data 0 1 2 3 0xC0 0xDB 0xFE 0x7F \
    -header "seed" -o "$srec/s3.s37" -motorola -address-length=4
tr '\n' '\r' < "$srec/s1.s19" > "$srec/cr-lines.s19"

# MXD HEX: layout A (first record at 0x14000, more than 1024 header-counted bytes) and layout B.
mxd=$corpus/MxdHex
srec_cat -generate 0x14000 0x14020 -repeat-data 0 1 2 3 0xC0 0xDB 0xFE 0x7F -generate 0x20001FF0 0x20002410 -repeat-string "MXD" \
    -o "$mxd/layout-a.hex" -intel -address-length=4
srec_cat -generate 0x18800 0x18820 -repeat-data 0 1 2 3 0xC0 0xDB 0xFE 0x7F -generate 0x20002000 0x20002010 -constant 0x33 \
    -generate 0x20002800 0x20002820 -constant 0x44 -o "$mxd/layout-b.hex" -intel -address-length=4

# Raw images.
raw=$corpus/RawImage
srec_cat -generate 0 0x100 -repeat-data 0 1 2 3 0xC0 0xDB 0xFE 0x7F -o "$raw/small.bin" -binary
srec_cat -generate 0 0x1001 -constant 0xFF -o "$raw/over-4k.bin" -binary

# Packet streams from the simulator's makers.
cmake --build "$build" --target quenby_fuzz_seeds
"$build/fuzz/quenby_fuzz_seeds" "$corpus/RxPath"

# Project files: small saves (0 and 1 KB of flash) written by the project-file test of a test
# build tree (QUENBY_TEST_BUILD, default build), so they come from the save routine itself.
prj=$corpus/ProjectFile
tests=${QUENBY_TEST_BUILD:-$root/build}
mkdir -p "$prj"
rm -f "$prj"/*
cmake -S "$root" -B "$tests" -G Ninja >/dev/null
cmake --build "$tests" --target test_chip
QUENBY_PROJECT_SEEDS=$prj QT_QPA_PLATFORM=offscreen "$tests/tests/chip/test_chip" \
    --gtest_filter=ProjectFile.SmallSavesLoadBackAsFuzzSeeds

# Firmware files from the tests' file builder, with the all-zero keys of a folder without a keys
# file; the seed maker needs no build tree.
fw=$corpus/FirmwareFile
mkdir -p "$fw"
rm -f "$fw"/*
fwmaker=$(mktemp -d)
c++ -std=c++20 -I"$root" -o "$fwmaker/make-firmware-seeds" "$root/fuzz/seeds/MakeFirmwareSeeds.cpp" \
    "$root/tests/common/FirmwareFileBuilder.cpp"
"$fwmaker/make-firmware-seeds" "$fw"
rm -rf "$fwmaker"
