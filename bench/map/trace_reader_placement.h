// Where the thread that drains the clip trace's pipe runs, relative to the
// thread that draws the frames and writes the trace. The writer's trace
// writer hands the pipe blocks as large as the pipe holds, so the next
// block waits until the reader has taken the last one: a reader whose CPU
// sleeps (an idle CPU of a virtual machine halts, and waking it takes tens
// of microseconds) keeps the writer waiting once a block, for as long as the
// machine takes to wake it, which varies with how busy the machine is.
// The placements give the rebuild a sink of known, steady cost:
//
//   kWritersCpu      the reader on the writer's CPU: each block is read
//                    there before the writer goes on, so the frame pays for
//                    reading its trace too, and never waits for a wake-up
//   kAwakeOtherCpu   the reader on a CPU of its own that is kept awake (a
//                    spinner of the lowest priority takes its idle time):
//                    the reader drains as the writer writes, in parallel
//   kAnywhere        wherever the scheduler puts either; the writer may wait
//                    for a sleeping reader's CPU, by the machine's state
#pragma once

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "drained_clip_trace.h"

namespace tolvern_bench {

enum class ReaderPlacement { kWritersCpu, kAwakeOtherCpu, kAnywhere };

// "writers-cpu", "awake-other-cpu", "anywhere".
const char* PlacementName(ReaderPlacement placement);
bool ParsePlacement(const std::string& name, ReaderPlacement& placement);

// A drained pipe for the clip trace whose reader runs as `placement` says,
// the calling thread (the writer) pinned to match while this lives; the
// calling thread's CPUs are given back when it is destroyed. The two CPUs
// are the least busy ones at construction. The caller points its layers at
// file() and away from it before this is destroyed.
class PlacedClipTrace {
 public:
  explicit PlacedClipTrace(ReaderPlacement placement);
  ~PlacedClipTrace();
  PlacedClipTrace(const PlacedClipTrace&) = delete;
  PlacedClipTrace& operator=(const PlacedClipTrace&) = delete;

  std::FILE* file() const { return trace_->file(); }
  // The pipe itself, for a caller that waits until its bytes are read.
  DrainedClipTrace& drained() const { return *trace_; }
  ReaderPlacement placement() const { return placement_; }
  int writerCpu() const { return writerCpu_; }  // -1: any
  int readerCpu() const { return readerCpu_; }  // -1: any

 private:
  ReaderPlacement placement_;
  cpu_set_t writerCpusBefore_{};
  int writerCpu_ = -1;
  int readerCpu_ = -1;
  std::atomic<bool> stopSpinner_{false};
  std::thread spinner_;
  std::unique_ptr<DrainedClipTrace> trace_;
};

}  // namespace tolvern_bench
