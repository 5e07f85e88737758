// The subject of the allocation-failure probe's tests: a library and a
// program that allocate in a fixed order and note how each allocation went.
#pragma once

// One letter per allocation: 'O' it succeeded, 'F' it failed the way a full
// heap fails (null with ENOMEM, std::bad_alloc, an unchanged realloc'd
// block), 'X' it failed some other way.
namespace alloc_failure_subject {

// Every allocation form, in the order of kLibraryForms; `outcome` receives
// one letter each and a terminating NUL.
constexpr int kLibraryForms = 16;
extern "C" __attribute__((visibility("default"))) void AllocateInEveryForm(char* outcome);

}  // namespace alloc_failure_subject
