#pragma once

#include <dlfcn.h>

#include <QLoggingCategory>
#include <string>

namespace brisolo {

// A shared object the program loads only when an action first needs it, so that a start
// without that action maps none of it (nor the libraries it pulls in). It stays loaded for the
// rest of the run: the libraries loaded this way keep threads and handlers that must not lose
// their code.
class SharedLibrary {
  public:
    explicit SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_)
            if (const char* why = dlerror()) error_ = why;
    }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // The loader's reason when it is not loaded.
    const std::string& error() const { return error_; }
    // Sets `fn` to the library's function of that name; false (and `fn` null) without it.
    template <class Fn>
    bool Resolve(Fn*& fn, const char* name) const {
        fn = handle_ ? reinterpret_cast<Fn*>(dlsym(handle_, name)) : nullptr;
        return fn != nullptr;
    }

  private:
    void* handle_;
    std::string error_;
};

// A table of a library's functions, typed by their own declarations. List them once as an
// X-macro, LIST(X), then BRISOLO_LIBRARY_CALLS(Calls, Load, soname, LIST, category) declares the
// struct Calls with one pointer a function and `const Calls* Load()`, which loads the library
// at its first call and is null, every time, when the library or one of the functions is
// missing; that is logged once, as a warning in the category. The sonames come from
// platform/opened_libraries.h, which the package's Depends are made from as well.
#define BRISOLO_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
#define BRISOLO_LIBRARY_RESOLVE(name)  \
    if (!lib.Resolve(c.name, #name)) { \
        missing = #name;               \
        return false;                  \
    }
#define BRISOLO_LIBRARY_CALLS(Calls, Load, soname, LIST, category)                             \
    struct Calls {                                                                             \
        LIST(BRISOLO_LIBRARY_FUNCTION)                                                         \
    };                                                                                         \
    const Calls* Load() {                                                                      \
        return LoadLibraryCalls<Calls>(                                                        \
            soname, category(), [](const SharedLibrary& lib, Calls& c, const char*& missing) { \
                LIST(BRISOLO_LIBRARY_RESOLVE)                                                  \
                return true;                                                                   \
            });                                                                                \
    }

template <class Calls, class Resolver>
const Calls* LoadLibraryCalls(const char* soname, const QLoggingCategory& category,
                              Resolver resolve) {
    static const SharedLibrary library(soname);
    static Calls calls;
    static const bool ready = [&] {
        if (!library.loaded()) {
            qCWarning(category, "cannot load %s: %s", soname, library.error().c_str());
            return false;
        }
        const char* missing = nullptr;
        if (!resolve(library, calls, missing)) {
            qCWarning(category, "%s lacks the function %s", soname, missing);
            return false;
        }
        return true;
    }();
    return ready ? &calls : nullptr;
}

}  // namespace brisolo
