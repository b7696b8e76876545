// Archive decoding speed against zlib's inflate of the same payload, and the cost of
// opening an archive and looking names up in it.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/archive_entry_stream.h"
#include "data/archive_reader.h"
#include "platform/files.h"
#include "short_form.h"
#include "support/archive_writer.h"

namespace {

using archive_test::Coding;
using archive_test::FileSpec;
using Clock = std::chrono::steady_clock;

// An exact multiple of kEntryBytes: 64 MiB makes 512 entries and 4 MiB makes 32. ReportRatio takes
// this figure as the bytes decoded per pass, so the entries must add up to it exactly.
const size_t kPayloadBytes = bench_support::FullOrShort<size_t>(64u << 20, 4u << 20);
constexpr size_t kEntryBytes = 128u << 10;
constexpr int kLookups = 10000;
// Builds the archive and opens it in every benchmark here, so writer and readers must share this
// one constant.
const std::string kKey = "benchmark key";

// Text-like and table-like data, as game files are, in entries of mixed coding.
std::vector<FileSpec> MakeEntries() {
  // Sixteen words, matching the g() % 16 that picks one below; change both together.
  static const char* words[] = {"the ",   "hero ",  "walks ",   "to ",     "a ",   "town ",
                                "and ",   "talks ", "with ",    "people ", "\r\n", "map ",
                                "event ", "0001 ",  "picture ", "sound "};
  // The fixed seed gives the same payload in every run, which keeps results comparable.
  std::mt19937 g(42);
  std::vector<FileSpec> files;
  const Coding codings[] = {Coding::kLz, Coding::kHuffman, Coding::kLzHuffman, Coding::kStored};
  for (size_t i = 0; i * kEntryBytes < kPayloadBytes; ++i) {
    FileSpec f;
    f.path = "Folder" + std::to_string(i % 16) + "/entry" + std::to_string(i) + ".dat";
    // Coding repeats every 4 entries and the kind of data every 3, so each pairing turns up within
    // any 12 consecutive entries.
    f.coding = codings[i % 4];
    while (f.data.size() < kEntryBytes) {
      if (i % 3 == 2) {  // records of small integers
        // One record is a byte from 0 to 39 and three zero bytes, a small 32-bit integer in
        // little-endian order. The generator advances only for the first byte.
        for (int k = 0; k < 4; ++k) f.data.push_back(static_cast<uint8_t>(k == 0 ? g() % 40 : 0));
      } else {
        for (const char* c = words[g() % 16]; *c; ++c) f.data.push_back(static_cast<uint8_t>(*c));
      }
    }
    // The last word may overshoot by up to 7 bytes; cutting it off gives each entry exactly
    // kEntryBytes, the size of the decode buffer.
    f.data.resize(kEntryBytes);
    files.push_back(std::move(f));
  }
  return files;
}

struct Fixture {
  std::vector<FileSpec> files;
  std::string path;
  std::vector<std::vector<uint8_t>> deflated;
  // Writes the archive file and fills deflated in the order of files, so both decoders work
  // through the same payload.
  Fixture() {
    files = MakeEntries();
    archive_test::ArchiveOptions options;
    options.key_string = kKey;
    const auto bytes = archive_test::BuildArchive(files, options);
    path = (std::filesystem::temp_directory_path() / "bench_archive.zelt").string();
    platform::WriteBinaryFile(path, bytes.data(), bytes.size());
    for (const FileSpec& f : files) {
      // The size goes in as the buffer's capacity, here zlib's worst case, and comes back as the
      // compressed length. The buffer is then trimmed to it, because InflateAll passes the
      // vector's size as the input length.
      uLongf size = compressBound(f.data.size());
      std::vector<uint8_t> out(size);
      compress2(out.data(), &size, f.data.data(), f.data.size(), 6);
      out.resize(size);
      deflated.push_back(std::move(out));
    }
  }
};

Fixture& TheFixture() {
  // Built on first use and shared by all three benchmarks, which fetch it before their timed
  // loops.
  static Fixture fixture;
  return fixture;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double InflateAll(const Fixture& fx, std::vector<uint8_t>* out) {
  const auto start = Clock::now();
  for (size_t i = 0; i < fx.deflated.size(); ++i) {
    // Set again for each entry, since uncompress overwrites the capacity with the length it
    // produced.
    uLongf size = out->size();
    uncompress(out->data(), &size, fx.deflated[i].data(), fx.deflated[i].size());
    benchmark::DoNotOptimize(out->data());
  }
  return Seconds(Clock::now() - start);
}

double DecodeAll(const Fixture& fx, data::ArchiveContext* ctx, std::vector<uint8_t>* out) {
  const auto start = Clock::now();
  // The time covers opening each entry by its path as well as reading it, with a new stream per
  // entry. The buffer must hold the largest entry.
  for (const FileSpec& f : fx.files) {
    data::ArchiveEntryStream s;
    data::ArchiveStream_Open(&s, ctx, f.path, false);
    data::ArchiveStream_Read(&s, out->data(), f.data.size());
    benchmark::DoNotOptimize(out->data());
  }
  return Seconds(Clock::now() - start);
}

void ReportRatio(benchmark::State& state, double archive_seconds, double zlib_seconds) {
  // Megabytes here are millions of bytes, so one 64 MiB pass counts as 67.1. The ratio passes 1
  // when the archive is faster: 0.5 s against inflate's 0.25 s gives 0.5.
  const double mb = static_cast<double>(kPayloadBytes) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["archive_MBps"] = mb / archive_seconds;
  state.counters["inflate_MBps"] = mb / zlib_seconds;
  state.counters["ratio_vs_inflate"] = zlib_seconds / archive_seconds;
}

// Decodes every entry of an opened archive, beside zlib's inflate of the same payload.
void DecodeBesideInflate(benchmark::State& state, Fixture& fx, data::ArchiveContext* ctx) {
  std::vector<uint8_t> out(kEntryBytes);
  double archive = 0, zlib = 0;
  for (auto _ : state) {
    // Both decoders run in every iteration, so a slow spell of the machine tends to affect both
    // sums rather than one.
    archive += DecodeAll(fx, ctx, &out);
    zlib += InflateAll(fx, &out);
  }
  ReportRatio(state, archive, zlib);
}

// Every entry decoded from an archive read from its file (keyed: deciphered per read).
void BM_DecodeEveryEntryFromFile(benchmark::State& state) {
  Fixture& fx = TheFixture();
  data::ArchiveContext ctx;
  data::Archive_OpenFromFile(&ctx, fx.path, &kKey);
  DecodeBesideInflate(state, fx, &ctx);
}
BENCHMARK(BM_DecodeEveryEntryFromFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrShort(3, 1));

// The same from a preloaded archive, whose entries were deciphered once.
void BM_DecodeEveryEntryPreloaded(benchmark::State& state) {
  Fixture& fx = TheFixture();
  data::ArchiveContext ctx;
  data::Archive_OpenFileIntoMemory(&ctx, fx.path, &kKey, false);
  DecodeBesideInflate(state, fx, &ctx);
}
BENCHMARK(BM_DecodeEveryEntryPreloaded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::FullOrShort(3, 1));

// Opening the archive from its file and looking up 10,000 names.
void BM_OpenAndLookUp10000(benchmark::State& state) {
  Fixture& fx = TheFixture();
  std::vector<std::string> names;
  for (int i = 0; i < kLookups; ++i) {
    // 7919 is odd and the entry count a power of two, so the steps reach every entry before
    // repeating. With 512 entries, i = 1 picks entry 239.
    std::string p = fx.files[static_cast<size_t>(i * 7919) % fx.files.size()].path;
    // Every second name is asked for in lower case, such as folder15/entry239.dat for
    // Folder15/entry239.dat.
    if (i % 2) std::transform(p.begin(), p.end(), p.begin(), ::tolower);
    names.push_back(p);
  }
  double open_seconds = 0, lookup_seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    // A new context per iteration makes each opening start afresh. Its destruction comes after
    // both sums are taken and counts in neither.
    data::ArchiveContext ctx;
    data::Archive_OpenFromFile(&ctx, fx.path, &kKey);
    const auto opened = Clock::now();
    for (const std::string& n : names) benchmark::DoNotOptimize(data::Archive_FindEntry(&ctx, n));
    lookup_seconds += Seconds(Clock::now() - opened);
    open_seconds += Seconds(opened - start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["open_us"] = open_seconds / n * 1e6;
  // Averaged over iterations and then over names: 2 ms for one round of 10,000 lookups is 200 ns
  // each.
  state.counters["lookup_ns"] = lookup_seconds / n / kLookups * 1e9;
}
BENCHMARK(BM_OpenAndLookUp10000)->Unit(benchmark::kMillisecond);

}  // namespace
