// Throughput of reading and writing numbers and of the whole rewrite of a
// stored input, without file input or output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "decimal_text.h"
#include "line_rewriter.h"

namespace {

using linesetconv::DecimalValue;

// Points as a coastline file holds them: five decimals, in "#" groups of
// 1 to 200 points.
std::string MakeInput(int points) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> step(-0.01, 0.01);
  std::string text;
  int written = 0;
  while (written < points) {
    text += "# polyline\n";
    const int groupSize = 1 + static_cast<int>(random() % 200);
    double x = static_cast<double>(random() % 360) - 180.0;
    double y = static_cast<double>(random() % 180) - 90.0;
    for (int i = 0; i < groupSize && written < points; ++i, ++written) {
      x += step(random);
      y += step(random);
      char line[64];
      std::snprintf(line, sizeof line, "%.5f;%.5f\n", x, y);
      text += line;
    }
  }
  return text;
}

std::vector<std::string> MakeFields(bool shortForm) {
  std::vector<std::string> fields;
  std::mt19937 random(12);
  for (int i = 0; i < 4096; ++i) {
    char text[64];
    const double value = static_cast<double>(random() % 36000000) / 100000.0 - 180.0;
    std::snprintf(text, sizeof text, shortForm ? "%.5f" : "%.12e", value);
    fields.emplace_back(text);
  }
  return fields;
}

void BM_ReadShortDecimal(benchmark::State& state) {
  const std::vector<std::string> fields = MakeFields(true);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(linesetconv::ReadDecimalValue(fields[i++ & 4095]));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ReadShortDecimal);

void BM_ReadExponentDecimal(benchmark::State& state) {
  const std::vector<std::string> fields = MakeFields(false);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(linesetconv::ReadDecimalValue(fields[i++ & 4095]));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ReadExponentDecimal);

void BM_WriteFixedSix(benchmark::State& state) {
  const bool shortForm = state.range(0) != 0;
  std::vector<DecimalValue> numbers;
  for (const std::string& field : MakeFields(true)) {
    DecimalValue number = linesetconv::ReadDecimalValue(field);
    number.shortForm = shortForm && number.shortForm;
    numbers.push_back(number);
  }
  char out[linesetconv::kFixedSixMaxChars];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(linesetconv::WriteFixedSix(out, numbers[i++ & 4095]));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
// 1: from the short form; 0: the general formatter.
BENCHMARK(BM_WriteFixedSix)->Arg(1)->Arg(0);

// Formats every line into one reused buffer, as WriteOutput does but
// without the file.
class DiscardingSink {
 public:
  bool Point(const linesetconv::Piece&, const DecimalValue& x, const DecimalValue& y) {
    char* out = linesetconv::WriteFixedSix(buffer_, x);
    *out++ = ' ';
    out = linesetconv::WriteFixedSix(out, y);
    bytes += static_cast<std::size_t>(out - buffer_) + 1;
    return true;
  }
  bool Header(const linesetconv::Piece&, std::int32_t, const linesetconv::Bounds& box, std::int32_t) {
    char* out = linesetconv::WriteFixedSix(buffer_, box.xmin);
    out = linesetconv::WriteFixedSix(out, box.ymin);
    out = linesetconv::WriteFixedSix(out, box.xmax);
    out = linesetconv::WriteFixedSix(out, box.ymax);
    bytes += static_cast<std::size_t>(out - buffer_) + 8;
    return true;
  }
  void PointWithoutSeparator(const linesetconv::Piece&) {}
  std::size_t bytes = 0;

 private:
  char buffer_[4 * linesetconv::kFixedSixMaxChars];
};

void BM_RewriteStoredLines(benchmark::State& state) {
  const std::string input = MakeInput(static_cast<int>(state.range(0)));
  std::vector<linesetconv::ParsedPoint> cache;
  cache.reserve(linesetconv::kPointCacheCapacity);
  for (auto _ : state) {
    DiscardingSink sink;
    linesetconv::RewriteStoredLines(input, 0, cache, sink);
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RewriteStoredLines)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
