// Throughput of reading and writing numbers, and of the whole conversion of
// a file in the system's temporary folder (its report lines go to the null
// device).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "decimal_text.h"
#include "line_set_converter.h"

namespace {

using linesetconv::DecimalValue;

// Points as a coastline file holds them: five decimals, in "#" groups of
// 1 to 200 points.
std::string MakeInput(int points) {
  // A fixed seed gives the same text on every run of one build, so that timings can be compared.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> step(-0.01, 0.01);
  std::string text;
  int written = 0;
  while (written < points) {
    text += "# polyline\n";
    const int groupSize = 1 + static_cast<int>(random() % 200);
    double x = static_cast<double>(random() % 360) - 180.0;
    double y = static_cast<double>(random() % 180) - 90.0;
    // The last group is cut short where needed, so the text holds exactly the requested number of
    // points, while the group lines come on top.
    for (int i = 0; i < groupSize && written < points; ++i, ++written) {
      // Each point lies at most 0.01 from the one before on either axis, starting from a whole
      // degree.
      x += step(random);
      y += step(random);
      char line[64];
      std::snprintf(line, sizeof line, "%.5f;%.5f\n", x, y);
      text += line;
    }
  }
  return text;
}

// Returns 4096 numbers from -180.00000 to 179.99999, the same values for both forms because the
// seed is the same. A draw of 18012345 becomes 0.12345, written as "0.12345" or as
// "1.234500000000e-01".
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
    // The mask wraps the index without a division. It works because the number of fields, 4096, is
    // a power of two, and it must change along with that number.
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

// The fields are parsed before the timed loop, so only the writing is measured.
void BM_WriteFixedSix(benchmark::State& state) {
  const bool shortForm = state.range(0) != 0;
  std::vector<DecimalValue> numbers;
  for (const std::string& field : MakeFields(true)) {
    DecimalValue number = linesetconv::ReadDecimalValue(field);
    // The flag can only be cleared here, never set: a number that the reader did not mark as short
    // stays with the general formatter in both runs.
    number.shortForm = shortForm && number.shortForm;
    numbers.push_back(number);
  }
  char out[linesetconv::kFixedSixMaxChars];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(linesetconv::WriteFixedSix(out, numbers[i++ & 4095]));
    // Makes the compiler treat the characters in the buffer as read, so that it cannot drop the
    // writes to it.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
// 1: from the short form; 0: the general formatter.
BENCHMARK(BM_WriteFixedSix)->Arg(1)->Arg(0);

void BM_ConvertFile(benchmark::State& state) {
  const std::string input = MakeInput(static_cast<int>(state.range(0)));
  // An array rather than a pointer to a literal, because mkstemp writes the chosen name over the X
  // characters.
  char name[] = "/tmp/bench_linesetconv_XXXXXX";
  const int descriptor = mkstemp(name);
  if (descriptor < 0) {
    state.SkipWithError("cannot create an input file");
    return;
  }
  // The descriptor served only to create a unique file; the text is written through a stream
  // opened by name.
  close(descriptor);
  std::FILE* file = std::fopen(name, "wb");
  const bool written = file != nullptr && std::fwrite(input.data(), 1, input.size(), file) == input.size();
  if (file != nullptr) {
    std::fclose(file);
  }
  std::FILE* const report = std::freopen("/dev/null", "w", stdout);
  for (auto _ : state) {
    // Failures of the setup are reported inside the loop, so that control still reaches the
    // removal of the files below.
    if (!written || report == nullptr) {
      state.SkipWithError("cannot write the input file");
      break;
    }
    // A new converter for each iteration, so its construction and destruction are part of the
    // measured time. Each of the three steps runs only if the one before it returned true.
    linesetconv::LineSetConverter converter;
    benchmark::DoNotOptimize(converter.ReadInput(name) && converter.Convert() && converter.WriteOutput());
  }
  std::remove(name);
  std::remove((std::string(name) + ".txt").c_str());
  // Bytes are those of the input text, group lines included, whereas items count the points alone.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ConvertFile)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
