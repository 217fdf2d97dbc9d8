#pragma once

#include <dlfcn.h>

namespace brisolo {

// A shared object the program loads only when an action first needs it, so that a start
// without that action maps none of it (nor the libraries it pulls in). It stays loaded for the
// rest of the run: the libraries loaded this way keep threads and handlers that must not lose
// their code.
class SharedLibrary {
  public:
    explicit SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Sets `fn` to the library's function of that name; false (and `fn` null) without it.
    template <class Fn>
    bool Resolve(Fn*& fn, const char* name) const {
        fn = handle_ ? reinterpret_cast<Fn*>(dlsym(handle_, name)) : nullptr;
        return fn != nullptr;
    }

  private:
    void* handle_;
};

}  // namespace brisolo
