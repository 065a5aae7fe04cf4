#pragma once
// Memory about to be written whole, made present in one call.

#include <cstddef>

namespace platform {

// Makes the system give the pages of `bytes` at `at` their memory now, in one
// call, rather than one fault at a time as they are first written: for a
// picture or copy about to be written whole. On some virtual machines a page
// fault costs more than ten times the call's time per page. Only a hint: a
// system without it faults the pages in as usual.
void PrepareWholePages(void* at, std::size_t bytes);

}  // namespace platform
