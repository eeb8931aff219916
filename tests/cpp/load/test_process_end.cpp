// The end of the process while a call runs on another thread. exit() runs the
// exit handlers and then the libraries' finalisers while that thread goes on,
// so the libraries must leave nothing to them that a call reads: no object of
// theirs may have its destructor registered, and the end of the process must
// not stop a call that is under way from finishing its BLAS routine.
//
// This program links the run-time alone and loads the three JNI libraries
// with dlopen. It takes the place of the C library's __cxa_atexit, through
// which every destructor of an object of static storage duration is
// registered, to see what the run-time and the libraries register.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/mwarray.h"
#include "tests/cpp/networks.h"
#include "tests/cpp/random_matrix.h"

namespace {

// The file of the loaded module that holds an address, or "".
std::string moduleOf(const void* address) {
    Dl_info info;
    return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

std::string symbolOf(const void* address) {
    Dl_info info;
    return dladdr(address, &info) && info.dli_sname ? info.dli_sname : "";
}

// What was registered, with the modules that held the function and the
// argument when it was (the module may be unloaded since).
struct Registration {
    std::string code, function;
    bool object;  // a destructor and its object, not a function of its own
    std::string objectModule;
};

// The initialiser of the standard streams that <iostream> puts into every
// unit that includes it (Boost.Math's root finders do): its destructor
// flushes std::cout and the other standard streams, which no call uses.
constexpr const char* kStreamsInitialiser = "_ZNSt8ios_base4InitD1Ev";

std::mutex registrationsLock;
std::vector<Registration>* registrations = nullptr;  // never destroyed: it is read at exit

}  // namespace

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* module) {
    using Register = int (*)(void (*)(void*), void*, void*);
    static const auto next = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "__cxa_atexit"));
    {
        std::lock_guard<std::mutex> lock(registrationsLock);
        if (!registrations) registrations = new std::vector<Registration>;
        const void* code = reinterpret_cast<const void*>(function);
        registrations->push_back({moduleOf(code), symbolOf(code), argument != nullptr, moduleOf(argument)});
    }
    return next(function, argument, module);
}

namespace {

const char* const kLibraries[] = {QUORVEX_LIBRARY, TOLVANE_LIBRARY, NATIVEMATRIX_LIBRARY};

void* load(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    return library;
}

bool isOurs(const std::string& module) {
    for (const char* ours : {MATRT_LIBRARY, QUORVEX_LIBRARY, TOLVANE_LIBRARY, NATIVEMATRIX_LIBRARY})
        if (module.find(std::string(ours).substr(std::string(ours).rfind('/'))) != std::string::npos) return true;
    return false;
}

jlong handle(const mwArray& value) { return static_cast<jlong>(mclHandleOf(new mwArray(value))); }

template <class F>
F exported(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
}

// A native method as the virtual machine calls it, over and over, on inputs
// that it takes some time over. The JNIEnv pointer is used only on the
// failure path, which these calls do not take.
using Repeated = void (*)(void* quorvex, void* tolvane);

void cvalCalls(void* quorvex, void*) {
    using Cval = jlong (*)(JNIEnv*, jclass, jlong, jlong, jlong, jlong, jlong, jlong, jlong, jlong, jlong, jlong);
    auto call = exported<Cval>(quorvex, "Java_matlab_Quorvex_nativeCval");
    std::vector<double> labels(40);
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i] = i < 20 ? 1 : 2;
    const jlong data = handle(randomMatrix(40, 500, 1));
    const jlong tree = handle(mwArray::fromColumnMajor(1, 40, labels.data()));
    const jlong threshold = handle(-std::numeric_limits<double>::infinity()), cutoff = handle(0.95), method = handle(2.0), num = handle(1e6),
                tnGene = handle(5.0);
    for (;;) call(nullptr, nullptr, 0, 0, 0, data, tree, threshold, cutoff, method, num, tnGene);
}

void basicPcaCalls(void* quorvex, void*) {
    using BasicPca = jlong (*)(JNIEnv*, jclass, jlong, jlong, jlong, jlong);
    auto call = exported<BasicPca>(quorvex, "Java_matlab_Quorvex_nativeBasic_1pca");
    const jlong data = handle(randomMatrix(400, 400, 2));
    for (;;) delete mclArrayOfHandle(static_cast<std::uint64_t>(call(nullptr, nullptr, 0, 0, 0, data)));
}

void minimalSetCalls(void*, void* tolvane) {
    using MinimalSet = jlong (*)(JNIEnv*, jclass, jlong, jlong);
    auto call = exported<MinimalSet>(tolvane, "Java_matlab_Tolvane_nativeMinimalSet");
    const jlong S = handle(networks::eColiCore());
    for (;;) delete mclArrayOfHandle(static_cast<std::uint64_t>(call(nullptr, nullptr, 0, S)));
}

}  // namespace

// Loading the libraries and calling their methods registers no destructor of
// theirs with the exit handlers; the one function the run-time registers is
// the hook that tells the end of the process from an unload.
TEST(ProcessEnd, TheLibrariesLeaveNoDestructorToTheExitHandlers) {
    std::vector<void*> libraries;
    for (const char* path : kLibraries) libraries.push_back(load(path));
    void *quorvex = libraries[0], *tolvane = libraries[1];
    using Autosc = jlong (*)(JNIEnv*, jclass, jlong, jlong, jlong);
    const jlong x = handle(mwArray::matrix({{1, 2}, {3, 5}, {4, 9}})), mx = handle(mwArray()), stdx = handle(mwArray());
    ASSERT_NE(exported<Autosc>(quorvex, "Java_matlab_Quorvex_nativeAutosc")(nullptr, nullptr, mx, stdx, x), 0);
    using MinimalSet = jlong (*)(JNIEnv*, jclass, jlong, jlong);
    ASSERT_NE(exported<MinimalSet>(tolvane, "Java_matlab_Tolvane_nativeMinimalSet")(nullptr, nullptr, 0,
                                                                                   handle(networks::eColiCore())),
              0);

    std::lock_guard<std::mutex> lock(registrationsLock);
    ASSERT_NE(registrations, nullptr);
    int hooks = 0;
    for (const Registration& r : *registrations) {
        if (r.object) {
            EXPECT_TRUE(!(isOurs(r.code) || isOurs(r.objectModule)) || r.function == kStreamsInitialiser)
                << r.function << " in " << r.code << ", the destructor of an object in " << r.objectModule
                << ", runs at exit while a call may still read the object";
        } else if (isOurs(r.code)) {
            EXPECT_NE(r.code.find("libmatrt"), std::string::npos) << r.code;
            ++hooks;
        }
    }
    EXPECT_EQ(hooks, 1);
}

// A child process in which a thread calls a native method over and over ends
// by exit() from its main thread after `delay`: it must end with the status
// it asked for, not by a signal.
void expectCleanEnd(Repeated calls, std::chrono::milliseconds delay) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        void* quorvex = dlopen(QUORVEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        void* tolvane = dlopen(TOLVANE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!quorvex || !tolvane) _exit(2);
        std::thread(calls, quorvex, tolvane).detach();
        std::this_thread::sleep_for(delay);
        std::exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                                            : std::string("stopped"));
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 3);
    }
}

TEST(ProcessEnd, ExitDuringACallEndsTheProcessWithItsStatus) {
    const struct {
        const char* name;
        Repeated calls;
    } methods[] = {{"nativeCval", cvalCalls}, {"nativeBasic_pca", basicPcaCalls}, {"nativeMinimalSet", minimalSetCalls}};
    for (const auto& m : methods) {
        for (int delay : {20, 120, 400}) {
            SCOPED_TRACE(std::string(m.name) + ", exit after " + std::to_string(delay) + " ms");
            expectCleanEnd(m.calls, std::chrono::milliseconds(delay));
        }
    }
}
