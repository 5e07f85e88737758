/*
 * Ranks the CPUs this thread may use by the idle time each gains between two readings of
 * /proc/stat, then fixes the trace's reader and the calling thread to the top of that ranking. A
 * new thread inherits its creator's CPU mask, so the constructor pins itself to the reader's CPU,
 * makes the trace there, and only then moves to the writer's. The destructor must run on the
 * constructing thread, since it restores the mask of whichever thread calls it.
 */
#include "trace_reader_placement.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace tolvern_bench {

namespace {

// Idle time of each CPU so far, in the kernel's ticks, by CPU number.
std::vector<std::pair<int, unsigned long long>> IdleTicks() {
  std::vector<std::pair<int, unsigned long long>> ticks;
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    // The digit test skips the summary line, where a space follows "cpu"; the size test keeps
    // line[3] in range.
    if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') {
      continue;
    }
    std::istringstream fields(line.substr(3));
    int cpu = 0;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0;
    fields >> cpu >> user >> nice >> system >> idle;
    ticks.emplace_back(cpu, idle);
  }
  return ticks;
}

// The CPUs this thread may run on, the idlest over a short look first.
std::vector<int> CpusByIdleness(const cpu_set_t& allowed) {
  const auto before = IdleTicks();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto after = IdleTicks();
  std::vector<std::pair<unsigned long long, int>> idle;
  for (const auto& [cpu, ticks] : after) {
    if (!CPU_ISSET(static_cast<std::size_t>(cpu), &allowed)) {
      continue;
    }
    const auto earlier =
        std::find_if(before.begin(), before.end(), [cpu = cpu](const auto& b) { return b.first == cpu; });
    // A CPU at 1000 ticks before and 1030 after scores 30; one absent from the first reading
    // scores 0, behind those that idled.
    idle.emplace_back(earlier != before.end() ? ticks - earlier->second : 0, cpu);
  }
  // Stable, so CPUs with equal scores keep their /proc/stat order.
  std::stable_sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int> cpus;
  for (const auto& entry : idle) {
    cpus.push_back(entry.second);
  }
  return cpus;
}

void PinThisThread(const cpu_set_t& cpus) {
  if (pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus) != 0) {
    std::fprintf(stderr, "trace reader placement: cannot set this thread's CPUs\n");
    std::abort();
  }
}

void PinThisThread(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(static_cast<std::size_t>(cpu), &one);
  PinThisThread(one);
}

}  // namespace

const char* PlacementName(ReaderPlacement placement) {
  switch (placement) {
    case ReaderPlacement::kWritersCpu:
      return "writers-cpu";
    case ReaderPlacement::kAwakeOtherCpu:
      return "awake-other-cpu";
    case ReaderPlacement::kAnywhere:
      return "anywhere";
  }
  return "?";
}

bool ParsePlacement(const std::string& name, ReaderPlacement& placement) {
  for (const ReaderPlacement p :
       {ReaderPlacement::kWritersCpu, ReaderPlacement::kAwakeOtherCpu, ReaderPlacement::kAnywhere}) {
    if (name == PlacementName(p)) {
      placement = p;
      return true;
    }
  }
  return false;
}

PlacedClipTrace::PlacedClipTrace(ReaderPlacement placement) : placement_(placement) {
  if (pthread_getaffinity_np(pthread_self(), sizeof writerCpusBefore_, &writerCpusBefore_) != 0) {
    std::abort();
  }
  // Nothing is measured or pinned here, so both CPU numbers stay -1.
  if (placement_ == ReaderPlacement::kAnywhere) {
    trace_ = std::make_unique<DrainedClipTrace>(std::initializer_list<LineLayer*>{});
    return;
  }
  const std::vector<int> cpus = CpusByIdleness(writerCpusBefore_);
  writerCpu_ = cpus.at(0);
  // With a single allowed CPU, the kAwakeOtherCpu reader shares the writer's.
  readerCpu_ = placement_ == ReaderPlacement::kWritersCpu ? writerCpu_ : cpus.at(cpus.size() > 1 ? 1 : 0);
  if (placement_ == ReaderPlacement::kAwakeOtherCpu) {
    spinner_ = std::thread([this] {
      // The spinner starts with the constructor's mask, so it pins itself; readerCpu_ is set
      // before the thread is made.
      PinThisThread(readerCpu_);
      sched_param lowest{};
      if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest) != 0) {
        std::fprintf(stderr, "trace reader placement: no SCHED_IDLE, the reader's CPU may sleep\n");
      }
      while (!stopSpinner_.load(std::memory_order_relaxed)) {
      }
    });
  }
  // The reader thread takes the CPUs of the thread that makes it.
  PinThisThread(readerCpu_);
  trace_ = std::make_unique<DrainedClipTrace>(std::initializer_list<LineLayer*>{});
  PinThisThread(writerCpu_);
}

PlacedClipTrace::~PlacedClipTrace() {
  // Joins the reader while the spinner still keeps its CPU awake; the spinner is stopped
  // afterwards.
  trace_.reset();
  stopSpinner_.store(true, std::memory_order_relaxed);
  if (spinner_.joinable()) {
    spinner_.join();
  }
  PinThisThread(writerCpusBefore_);
}

}  // namespace tolvern_bench
