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

// A table of a library's functions, typed by their own declarations. List them once as an
// X-macro, LIST(X), then BRISOLO_LIBRARY_CALLS(Calls, Load, "libfoo.so.1", LIST) declares the
// struct Calls with one pointer a function and `const Calls* Load()`, which loads the library
// at its first call and is null, every time, when the library or one of the functions is missing.
#define BRISOLO_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
#define BRISOLO_LIBRARY_RESOLVE(name) \
    if (!lib.Resolve(c.name, #name)) return false;
#define BRISOLO_LIBRARY_CALLS(Calls, Load, soname, LIST)                                \
    struct Calls {                                                                      \
        LIST(BRISOLO_LIBRARY_FUNCTION)                                                  \
    };                                                                                  \
    const Calls* Load() {                                                               \
        return LoadLibraryCalls<Calls>(soname, [](const SharedLibrary& lib, Calls& c) { \
            LIST(BRISOLO_LIBRARY_RESOLVE)                                               \
            return true;                                                                \
        });                                                                             \
    }

template <class Calls, class Resolver>
const Calls* LoadLibraryCalls(const char* soname, Resolver resolve) {
    static const SharedLibrary library(soname);
    static Calls calls;
    static const bool ready = library.loaded() && resolve(library, calls);
    return ready ? &calls : nullptr;
}

}  // namespace brisolo
