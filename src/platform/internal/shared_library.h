#pragma once
// A library opened on first use instead of linked. The MIDI synthesiser, the movie
// decoder, the TIFF reader and the HTTP client each pull in dozens of libraries of
// their own, and loading them at every start cost more than all else the program does
// before its first frame, though most runs never use them.

#include <dlfcn.h>

namespace platform::internal {

class SharedLibrary {
 public:
  // Stays open for the rest of the process: callbacks and threads of the library may
  // outlive any one user.
  explicit SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

  // Points `function` at the library's function `name`; false when the library or the
  // function is missing.
  template <class F>
  bool Bind(F*& function, const char* name) const {
    function = handle_ ? reinterpret_cast<F*>(dlsym(handle_, name)) : nullptr;
    return function != nullptr;
  }

 private:
  void* handle_;
};

// A table of a library's functions, bound the first time it is asked for: `bind` opens
// what it needs and fills the table. nullptr when a library or a function is missing.
template <class Table>
const Table* BindOnce(const char* soname, bool (*bind)(const SharedLibrary&, Table&)) {
  static Table table{};
  static const bool bound = bind(SharedLibrary(soname), table);
  return bound ? &table : nullptr;
}

}  // namespace platform::internal
